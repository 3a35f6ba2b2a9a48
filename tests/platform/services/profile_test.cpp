// Profiles: the defaults, files that override only what they name, in order, and bad files
// refused with an error that names the file and the member, the profile left as it was.
#include "platform/services/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using namespace services;

// Writes small JSON profiles to a temporary folder, or passes their text directly, and checks what
// the loader makes of them. LoadProfile takes a list of files and returns a finished profile,
// while ApplyProfileText changes a profile the caller already holds. Both report bad input by
// throwing ProfileError, whose member() gives the path of the offending value and whose what()
// gives the full message. The tests therefore compare loaded members with a default Profile, or
// catch the error and compare its two parts.
std::filesystem::path Write(const testing_support::TempFolder& folder, const std::string& name,
                            const std::string& text) {
  const auto file = folder.path() / name;
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the path is returned.
  std::ofstream(file) << text;
  return file;
}

TEST(ProfileTest, FilesOverrideOnlyTheMembersTheyNameInOrder) {
  testing_support::TempFolder folder;
  const auto first = Write(folder, "a.json", R"({
    "device": {"networkReachable": false, "memoryMb": 2048, "localTime": "2026-03-07T09:30:00"},
    "admob": {"formats": {"interstitial": {"fillRate": 0.25, "error": {"code": 9}}}, "closeAfter": null},
    "consent": {"region": "other", "answer": "noConsent"},
    "remoteConfig": {"status": "failure", "payload": {"AdsSettings": "{}"}}})");
  const auto second = Write(folder, "b.json", R"({"device": {"memoryMb": 3072}})");
  const Profile p = LoadProfile({first, second});
  // Untouched members are compared with this one, so the test does not repeat the default values.
  const Profile defaults;

  // The second file also has a "device" object but names just memoryMb, so the first file's value
  // here survives: objects are merged, not replaced.
  EXPECT_FALSE(p.device.networkReachable);
  EXPECT_EQ(p.device.memoryMb, 3072);  // the later file wins
  EXPECT_EQ(p.device.language, defaults.device.language);
  ASSERT_TRUE(p.device.localTime.has_value());
  // 09:30 is 9 * 60 + 30 = 570 minutes after local midnight of 7 March.
  EXPECT_EQ(*p.device.localTime, std::chrono::local_days{std::chrono::year{2026} / 3 / 7} +
                                     std::chrono::minutes{9 * 60 + 30});
  EXPECT_EQ(p.admob.interstitial.fillRate, 0.25);
  EXPECT_EQ(p.admob.interstitial.latency, defaults.admob.interstitial.latency);
  EXPECT_EQ(p.admob.interstitial.error.code, 9);
  // Merging goes down to the inner objects: the file gave the error a code of 9 and no message, so
  // the default message stays.
  EXPECT_EQ(p.admob.interstitial.error.message, defaults.admob.interstitial.error.message);
  EXPECT_EQ(p.admob.banner.fillRate, defaults.admob.banner.fillRate);
  // A null in the file empties the optional, which differs from leaving the member out and keeping
  // the default.
  EXPECT_FALSE(p.admob.closeAfter.has_value());
  EXPECT_FALSE(p.consent.eea);
  EXPECT_FALSE(p.consent.answerConsent);
  EXPECT_EQ(p.consent.answerAfter, defaults.consent.answerAfter);
  EXPECT_FALSE(p.remoteConfig.success);
  // The value stays the text "{}" and is not parsed into an object.
  EXPECT_EQ(p.remoteConfig.payload, nlohmann::json({{"AdsSettings", "{}"}}));  // replaced whole
  EXPECT_EQ(p.applovin.networkName, defaults.applovin.networkName);
}

TEST(ProfileTest, ABadDocumentIsRefusedNamingTheMemberAndChangesNothing) {
  struct Case {
    const char* text;
    const char* member;  // the path the error must name
    const char* says;    // and part of what it says
  };
  // The cases hold one mistake apiece, so the path expected is not in doubt. They cover ranges,
  // types, fixed choices, a well-formed date that does not exist, and unknown names: the misspelt
  // "bannr" must be refused, since ignoring it would hide that the setting had no effect.
  const std::vector<Case> cases = {
      {R"({"admob": {"formats": {"interstitial": {"fillRate": 1.5}}}})",
       "admob.formats.interstitial.fillRate", "must be a number from 0 to 1, not 1.5"},
      {R"({"admob": {"formats": {"bannr": {}}}})", "admob.formats.bannr", "is not a member"},
      {R"({"applovin": {"formats": {"mrec": {}}}})", "applovin.formats.mrec", "is not a member"},
      {R"({"applovin": {"revenue": {"currency": "EUR"}}})", "applovin.revenue.currency", "USD"},
      {R"({"device": {"memoryMb": "lots"}})", "device.memoryMb", "must be a whole number"},
      {R"({"device": {"localTime": "2026-02-30T10:00:00"}})", "device.localTime",
       "not a real date"},
      {R"({"consent": {"region": "Mars"}})", "consent.region", R"(must be "EEA" or "other")"},
      {R"({"consent": {"answerAfter": -1}})", "consent.answerAfter", "0 or more, or null"},
      {R"({"consent": {"tcf": {"consent": {"purposeConsents": "11x1"}}}})",
       "consent.tcf.consent.purposeConsents", "'0' and '1'"},
      {R"({"review": {"requestError": 1.5}})", "review.requestError", "whole number"},
      {R"({"remoteSettings": {"texts": {"Title": 3}}})", "remoteSettings.texts.Title",
       "must be a text"},
      {R"({"analytics": {"ready": "yes"}})", "analytics.ready", "true or false"},
      {R"({"admob": []})", "admob", "must be an object"},
      {R"({"network": true})", "network", "is not a member"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Profile p;
    p.device.memoryMb = 1234;  // an earlier override stays
    try {
      ApplyProfileText(p, c.text, "bad.json");
      // Reached when nothing was thrown, which means the bad text was taken.
      ADD_FAILURE() << "accepted";
    } catch (const ProfileError& e) {
      EXPECT_EQ(e.member(), c.member);
      const std::string what = e.what();
      // rfind with position 0 matches at the start alone. The blank after the member makes the
      // path end there, so a message naming a longer path such as admob.formats would not pass for
      // admob.
      EXPECT_EQ(what.rfind(std::string("profile bad.json: ") + c.member + " ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
    EXPECT_EQ(p.device.memoryMb, 1234);
    // Still the default: the 1.5 of the first case must not have been stored before it was
    // refused.
    EXPECT_EQ(p.admob.interstitial.fillRate, 1.0);
  }
}

TEST(ProfileTest, AFileThatIsNotJsonOrCannotBeReadIsNamed) {
  testing_support::TempFolder folder;
  // Gives the full path as text, used both as the file to load and inside the expected message.
  const auto file = [&](const char* name) { return (folder.path() / name).string(); };
  // 100,000 nested arrays. A reader that calls itself once a level could run out of stack on this,
  // so a limit on depth has to stop it first.
  const auto deep = std::string(100000, '[') + std::string(100000, ']');
  // The text ends where the value of "device" should begin, so that is the member named.
  Write(folder, "broken.json", R"({"device": )");
  // 1e400 is valid JSON grammar but beyond the largest double, about 1.8e308, so the parser
  // reports an overflow.
  Write(folder, "huge.json", R"({"remoteConfig": {"payload": {"x": 1e400}}})");
  Write(folder, "deep.json", R"({"remoteConfig": {"payload": {"x": )" + deep + "}}}");
  // A folder with a file's name: it exists, so it gets a message of its own, apart from the
  // missing file's.
  std::filesystem::create_directory(folder.path() / "folder.json");
  struct Case {
    std::string file;
    std::string message;  // how the message starts
    const char* member;   // the member named, where it is known
  };
  // The overflow case repeats the JSON library's own wording, so a library that words it
  // differently changes this expectation. The path into the deep arrays is cut after three
  // indexes, which keeps the message short. A file that could not be read has no member to name,
  // hence the empty text.
  const std::vector<Case> cases = {
      {file("broken.json"), "profile " + file("broken.json") + " is not valid JSON", "device"},
      {file("huge.json"),
       "profile " + file("huge.json") +
           " is not valid JSON: [json.exception.out_of_range.406] number overflow parsing "
           "'1e400' (at remoteConfig.payload.x)",
       "remoteConfig.payload.x"},
      {file("deep.json"),
       "profile " + file("deep.json") +
           " is nested more than 64 levels deep (at remoteConfig.payload.x[0][0][0]...)",
       "remoteConfig.payload.x[0][0][0]..."},
      {file("missing.json"), "profile " + file("missing.json") + " cannot be read", ""},
      {file("folder.json"), "profile " + file("folder.json") + " cannot be read: it is a folder",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      LoadProfile({c.file});
      ADD_FAILURE() << "accepted";
    } catch (const ProfileError& e) {
      // Compares the start of the message, so the parser's own details after "is not valid JSON"
      // for the broken file are left open.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      EXPECT_EQ(e.member(), c.member);
    }
  }
}

}  // namespace
