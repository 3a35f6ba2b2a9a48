// The event log: one JSON line per service call in events.jsonl, with t (game time), svc,
// call and then the arguments in that order, the same entries in memory, no secret ever
// written, and a file that cannot be written costing nothing but the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;

// Makes service calls in a simulated world and checks what the event log leaves in the file and in
// memory. Tests on the fixture prepare the folder, and the profile where it matters, before Start,
// because the log opens its file while the world is being built. The launch tests build bare event
// logs one after another on the same path, since what they check is how one log treats the file
// left by the last. Files are read back line by line, and one that cannot be opened reads as no
// lines.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class EventLogTest : public services_test::ServicesTest {};

TEST_F(EventLogTest, EachCallIsOneJsonLineWithTimeServiceCallThenArguments) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "events.jsonl";
  Start(1, file);
  world().time().SetTimeScale(0.5);  // t is game time
  // 2.5 seconds at a scale of 0.5 give the 1.25 expected as t in both lines.
  test().StepSeconds(2.5);
  svc().admob().LoadInterstitialAd("inter-unit/1", AdRequest{{{"npa", "1"}}}, {});
  svc().osBridge().ShowToast("Logs \"Enabled\"", false);

  // The services are still running here, so each line must have reached the file by the time its
  // call returned.
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  // Compared as text: nlohmann::json sorts the keys of its objects, so a parsed comparison would
  // not notice a changed order.
  EXPECT_EQ(
      lines[0],
      R"({"t": 1.25, "svc": "admob", "call": "LoadInterstitialAd", "adUnit": "inter-unit/1", "extras": {"npa": "1"}, )"
      R"("tagForChildDirectedTreatment": false, "tagForUnderAgeOfConsent": false, "maxAdContentRating": ""})");
  EXPECT_EQ(
      lines[1],
      R"({"t": 1.25, "svc": "os", "call": "ShowToast", "message": "Logs \"Enabled\"", "long": false})");
  for (const auto& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;

  const auto entries = svc().events().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(EventLog::Line(entries[0]), lines[0]);
}

// Keys and identifiers given to the services appear in neither the file nor memory; the
// log says only that they were given.
TEST_F(EventLogTest, NoSecretIsEverWritten) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "events.jsonl";
  // Set before Start, which builds the world from the profile as it stands at that moment.
  profile.osBridge.advertisingId = "0f1e2d3c-advertising-id";
  Start(1, file);
  svc().applovin().SetSdkKey("SDK-KEY-7f3a9c");
  svc().applovin().SetTestDeviceAdvertisingIds({"0f1e2d3c-advertising-id"});
  svc().osBridge().GetAdvertisingId();
  ConsentRequestParameters parameters;
  parameters.debugSettings = ConsentDebugSettings{DebugGeography::Eea, {"HASHED-DEVICE-0A1B2C_"}};
  svc().consent().RequestConsentInfoUpdate(parameters, {});
  Step();

  // File and memory are joined into one text, so a single search for each secret covers both.
  std::stringstream all;
  all << std::ifstream(file).rdbuf();
  for (const auto& e : svc().events().Entries()) all << EventLog::Line(e) << '\n';
  for (const char* secret : {"SDK-KEY-7f3a9c", "0f1e2d3c-advertising-id", "HASHED-DEVICE-0A1B2C_"})
    EXPECT_EQ(all.str().find(secret), std::string::npos) << secret;
  EXPECT_EQ(svc().events().Entries("applovin", "SetSdkKey")[0].args["sdkKey"], "(set)");
  // The list is logged as its length, 1 for the one identifier given.
  EXPECT_EQ(svc().events().Entries("applovin", "SetTestDeviceAdvertisingIds")[0].args["count"], 1);
}

TEST_F(EventLogTest, AFileThatCannotBeWrittenLeavesTheLogInMemory) {
  testing_support::TempFolder folder;
  // Nothing creates missing-folder, so the file cannot be opened, yet Start must still bring the
  // services up.
  Start(1, folder.path() / "missing-folder" / "events.jsonl");
  EXPECT_TRUE(world().log().Contains("cannot be written; service calls are kept in memory only"));
  svc().osBridge().OpenUrl("https://dovrenna.example/");
  EXPECT_EQ(svc().events().Count("os", "OpenUrl"), 1u);
}

TEST_F(EventLogTest, ALinkInPlaceOfTheFileIsRefusedAndWhatItNamesIsLeftAlone) {
  testing_support::TempFolder folder;
  const auto elsewhere = folder.path() / "elsewhere.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // link is made.
  std::ofstream(elsewhere) << "a grown-up's notes\n";
  std::filesystem::create_directories(folder.path() / "data");
  std::filesystem::create_symlink(elsewhere, folder.path() / "data" / "events.jsonl");
  Start(1, folder.path() / "data" / "events.jsonl");
  EXPECT_TRUE(world().log().Contains("it is a symbolic link, which is not followed"));
  svc().osBridge().OpenUrl("https://dovrenna.example/");
  EXPECT_EQ(svc().events().Count("os", "OpenUrl"), 1u);
  // Opening through the link would have emptied this file or added log lines to it; either would
  // break the match.
  EXPECT_EQ(ReadLines(elsewhere), std::vector<std::string>{"a grown-up's notes"});
}

TEST_F(EventLogTest, TextsThatAreNotUtf8AreWrittenReplacedNotLost) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "events.jsonl";
  Start(1, file);
  // The bytes FF and FE never occur in UTF-8, and nlohmann::json throws by default when it writes
  // such a string.
  svc().secondAnalytics().ReportEvent("Extras", std::string("{\"bad\":\"\xff\xfe\"}"));
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  const auto parsed = nlohmann::json::parse(lines[0]);
  // Each bad byte becomes its own U+FFFD, the bytes EF BF BD, so two come back and the text around
  // them is unchanged.
  EXPECT_EQ(parsed["json"], "{\"bad\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

// A launch of the game on a data folder: its own log, written through a fresh event log.
void Launch(const std::filesystem::path& file, engine::Log& log, const std::string& call) {
  // Declared before the event log that uses it, so it is destroyed after it.
  struct StillClock final : services::ServiceClock {
    double Now() const override { return 0; }
    double GameTime() const override { return 0; }
  } clock;
  services::EventLog events(clock, log);
  // A failed ASSERT here returns from Launch only; the calling test goes on.
  ASSERT_TRUE(events.WriteTo(file));
  events.Append("app", call);
}

TEST(EventLogLaunches, EachLaunchStartsAfreshAndTheEarlierOnesAreKeptNumbered) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "events.jsonl";
  engine::Log log;
  // Each launch moves the file it finds aside: First becomes 0001, Second the next number, and
  // Third stays in place.
  for (const char* call : {"First", "Second", "Third"}) Launch(file, log, call);
  const auto callOf = [](const std::filesystem::path& f) {
    const auto lines = ReadLines(f);
    // Anything but exactly one line gives "?", so a launch that added to the old file would fail
    // the comparisons.
    return lines.size() == 1 ? nlohmann::json::parse(lines[0])["call"].get<std::string>() : "?";
  };
  EXPECT_EQ(callOf(file), "Third");
  const auto earlier = EarlierLaunchLogs(file);
  ASSERT_EQ(earlier.size(), 2u);
  EXPECT_EQ(earlier[0], folder.path() / "events" / "0001.jsonl");
  EXPECT_EQ(callOf(earlier[0]), "First");
  EXPECT_EQ(callOf(earlier[1]), "Second");

  // Past the cap the oldest go; what is not a launch's log stays, and numbering goes on from
  // the highest number there.
  for (const auto& f : earlier) std::filesystem::remove(f);
  // With a cap of 100 this writes 5.jsonl to 104.jsonl. The names have no leading zeros, so
  // sorting them as text would put 10 before 5; the order has to come from the number.
  for (int n = 5; n < 5 + static_cast<int>(EventLog::kKeptLaunches); ++n)
    std::ofstream(folder.path() / "events" / (std::to_string(n) + ".jsonl")) << "{}\n";
  std::ofstream(folder.path() / "events" / "notes.txt") << "mine\n";
  // Moving Third aside as 0105 makes 101 logs, one over the cap, so 5.jsonl goes and 6.jsonl
  // becomes the oldest.
  Launch(file, log, "Fourth");
  const auto kept = EarlierLaunchLogs(file);
  ASSERT_EQ(kept.size(), EventLog::kKeptLaunches);
  EXPECT_EQ(kept.front().filename(), "6.jsonl");
  EXPECT_EQ(kept.back().filename(), "0105.jsonl");
  EXPECT_EQ(callOf(kept.back()), "Third");
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "events" / "notes.txt"));
  EXPECT_FALSE(log.Contains("is not kept"));
}

TEST(EventLogLaunches, ALogThatCannotBeKeptIsSaidAndReplaced) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "events.jsonl";
  // A plain file with the folder's name keeps the folder from being made.
  std::ofstream(folder.path() / "events") << "a file where the folder would go\n";
  engine::Log log;
  Launch(file, log, "First");
  // The first launch finds no earlier log to keep, so the message comes from this one.
  Launch(file, log, "Second");
  EXPECT_TRUE(log.Contains("the service event log of the last launch, " + file.string() +
                           ", is not kept: cannot make"));
  // One line means Second replaced First's log instead of adding to it.
  EXPECT_EQ(ReadLines(file).size(), 1u);
}

}  // namespace
