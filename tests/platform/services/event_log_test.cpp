// The event log: one JSON line per service call in events.jsonl, with t (game time), svc,
// call and then the arguments in that order, the same entries in memory, no secret ever
// written, and a file that cannot be written costing nothing but the file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;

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
  test().StepSeconds(2.5);
  svc().admob().LoadInterstitialAd("inter-unit/1", AdRequest{{{"npa", "1"}}}, {});
  svc().osBridge().ShowToast("Logs \"Enabled\"", false);

  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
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
  profile.osBridge.advertisingId = "0f1e2d3c-advertising-id";
  Start(1, file);
  svc().applovin().SetSdkKey("SDK-KEY-7f3a9c");
  svc().applovin().SetTestDeviceAdvertisingIds({"0f1e2d3c-advertising-id"});
  svc().osBridge().GetAdvertisingId();
  ConsentRequestParameters parameters;
  parameters.debugSettings = ConsentDebugSettings{DebugGeography::Eea, {"HASHED-DEVICE-0A1B2C_"}};
  svc().consent().RequestConsentInfoUpdate(parameters, {});
  Step();

  std::stringstream all;
  all << std::ifstream(file).rdbuf();
  for (const auto& e : svc().events().Entries()) all << EventLog::Line(e) << '\n';
  for (const char* secret : {"SDK-KEY-7f3a9c", "0f1e2d3c-advertising-id", "HASHED-DEVICE-0A1B2C_"})
    EXPECT_EQ(all.str().find(secret), std::string::npos) << secret;
  EXPECT_EQ(svc().events().Entries("applovin", "SetSdkKey")[0].args["sdkKey"], "(set)");
  EXPECT_EQ(svc().events().Entries("applovin", "SetTestDeviceAdvertisingIds")[0].args["count"], 1);
}

TEST_F(EventLogTest, AFileThatCannotBeWrittenLeavesTheLogInMemory) {
  testing_support::TempFolder folder;
  Start(1, folder.path() / "missing-folder" / "events.jsonl");
  EXPECT_TRUE(world().log().Contains("cannot be written; service calls are kept in memory only"));
  svc().osBridge().OpenUrl("https://dovrenna.example/");
  EXPECT_EQ(svc().events().Count("os", "OpenUrl"), 1u);
}

TEST_F(EventLogTest, TextsThatAreNotUtf8AreWrittenReplacedNotLost) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "events.jsonl";
  Start(1, file);
  svc().secondAnalytics().ReportEvent("Extras", std::string("{\"bad\":\"\xff\xfe\"}"));
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  const auto parsed = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(parsed["json"], "{\"bad\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

}  // namespace
