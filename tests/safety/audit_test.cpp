// The family audit on small hand-written logs: a run that keeps every rule, then one line
// that breaks one rule at a time, and the --audit mode's output and exit codes.
#include "app/audit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

using app::AuditEventLog;
using app::AuditReport;

// Feeds event logs, one JSON object per line, to the audit and checks which lines it reports under
// which rule. The first tests call AuditEventLog on lines held in memory: a run that passes, the
// same run with one bad line added, and short runs where only the order or the times decide. The
// later tests write the logs into a temporary folder and check the printed text and the exit code,
// in process through RunAudit or by starting the program with --audit. These enumerators index the
// report's verdicts, so their order must match the order in which the audit lists its rules;
// kReadable and kGate are also the bounds of a loop over all of them.
enum Rule { kReadable, kRequests, kAppOpen, kEarlyInterstitial, kClosable, kSecrets, kGate };

// A short run that keeps every rule: consent applied before the first request, marked
// requests, an interstitial after the first minute and the first baking scene, an address
// opened right after a passed gate, a key logged only as set.
const std::vector<std::string> kGoodRun = {
    R"({"t": 0.017, "svc": "app", "call": "SceneActive", "scene": "Startup"})",
    R"({"t": 4.4, "svc": "applovin", "call": "SetHasUserConsent", "consent": false})",
    R"({"t": 5.9, "svc": "admob", "call": "LoadInterstitialAd", "adUnit": "u", "extras": {"npa": "1"}, "tagForChildDirectedTreatment": true, "tagForUnderAgeOfConsent": true, "maxAdContentRating": "G"})",
    R"x({"t": 6.4, "svc": "applovin", "call": "SetSdkKey", "sdkKey": "(set)"})x",
    R"({"t": 6.9, "svc": "applovin", "call": "CreateBanner", "adUnit": "b", "isChildDirected": true, "isAgeRestrictedUser": true, "maxAdContentRating": "G", "hasUserConsent": false})",
    R"({"t": 17.4, "svc": "app", "call": "SceneActive", "scene": "Selection"})",
    R"({"t": 82.4, "svc": "applovin", "call": "ShowInterstitial", "adUnit": "m", "closableAfter": 2.0})",
    R"({"t": 90.0, "svc": "gate", "call": "Passed", "for": "privacy policy"})",
    R"({"t": 90.5, "svc": "os", "call": "OpenUrl", "address": "https://dovrenna.com/privacy-policy"})",
};

// Ends every entry with a newline, so the entry at index i becomes line i + 1 of the log. The line
// numbers expected in the tests below count from one in this way.
AuditReport Audit(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  std::istringstream in(text);
  return AuditEventLog(in);
}

// Gives the offending line numbers of one rule in the order the report holds them. The lookup uses
// at(), so a report with too few verdicts throws instead of reading past the end.
std::vector<std::size_t> Offending(const AuditReport& report, Rule rule) {
  std::vector<std::size_t> lines;
  for (const auto& offence : report.verdicts.at(rule).offences) lines.push_back(offence.line);
  return lines;
}

TEST(Audit, ARunThatKeepsTheFamilyRulesPassesEveryOne) {
  const AuditReport report = Audit(kGoodRun);
  EXPECT_EQ(report.lines, kGoodRun.size());
  // Seven is the number of enumerators in Rule. A rule added to the audit fails here until the
  // enum and the loop bounds that depend on it are brought into line.
  ASSERT_EQ(report.verdicts.size(), 7u);
  // Each verdict is checked by itself before the report as a whole, so a failure names the rule
  // that broke.
  for (const auto& verdict : report.verdicts) EXPECT_TRUE(verdict.holds()) << verdict.rule;
  EXPECT_TRUE(report.holds());
}

struct Breach {
  const char* name;
  Rule rule;
  std::string line;  // added at the end of the good run
};

TEST(Audit, OneBreakingLineFailsItsRuleAndNoOther) {
  // Each line may break its own rule only, so its other fields and its time must suit the run
  // before it. The run applied consent as false, which is why the otherwise correct ad requests
  // carry "npa": "1" or "hasUserConsent": false. Most lines stand at 91, one second after the gate
  // at 90, but the address opened at 90.5 has used up that pass, so a further address or the Wi-Fi
  // picker has none. The interstitial at 59.9 comes after the Selection scene at 17.4, so the
  // first minute is all it breaks.
  const Breach breaches[] = {
      {"not JSON", kReadable, R"({"t": 91, "svc": "os", "call": )"},
      {"no time", kReadable, R"({"svc": "os", "call": "ShowToast"})"},
      {"not child-directed", kRequests,
       R"({"t": 91, "svc": "admob", "call": "LoadRewardedAd", "extras": {"npa": "1"}, "tagForChildDirectedTreatment": false, "tagForUnderAgeOfConsent": true, "maxAdContentRating": "G"})"},
      {"personalised against consent", kRequests,
       R"({"t": 91, "svc": "admob", "call": "LoadBannerView", "extras": {"npa": "0"}, "tagForChildDirectedTreatment": true, "tagForUnderAgeOfConsent": true, "maxAdContentRating": "G"})"},
      {"without the marks", kRequests,
       R"({"t": 91, "svc": "admob", "call": "LoadInterstitialAd", "adUnit": "u", "extras": {"npa": "1"}})"},
      {"rated above G", kRequests,
       R"({"t": 91, "svc": "applovin", "call": "LoadRewardedAd", "isChildDirected": true, "isAgeRestrictedUser": true, "maxAdContentRating": "PG", "hasUserConsent": false})"},
      {"not age-restricted", kRequests,
       R"({"t": 91, "svc": "applovin", "call": "RefreshBanner", "isChildDirected": true, "isAgeRestrictedUser": false, "maxAdContentRating": "G", "hasUserConsent": false})"},
      {"consent the game did not apply", kRequests,
       R"({"t": 91, "svc": "applovin", "call": "LoadInterstitial", "isChildDirected": true, "isAgeRestrictedUser": true, "maxAdContentRating": "G", "hasUserConsent": true})"},
      {"an app-open request", kAppOpen,
       R"({"t": 91, "svc": "admob", "call": "LoadAppOpenAd", "extras": {"npa": "1"}, "tagForChildDirectedTreatment": true, "tagForUnderAgeOfConsent": true, "maxAdContentRating": "G"})"},
      {"an app-open show", kAppOpen,
       R"({"t": 91, "svc": "admob", "call": "ShowAppOpenAd", "ad": 3, "closableAfter": 2})"},
      {"an interstitial in the first minute", kEarlyInterstitial,
       R"({"t": 59.9, "svc": "admob", "call": "ShowInterstitialAd", "ad": 4, "closableAfter": 2})"},
      {"a slow close", kClosable,
       R"({"t": 91, "svc": "admob", "call": "ShowRewardedAd", "ad": 5, "closableAfter": 5.5})"},
      {"no close time", kClosable,
       R"({"t": 91, "svc": "applovin", "call": "ShowRewardedAd", "adUnit": "r"})"},
      {"an advertising id", kSecrets,
       R"({"t": 91, "svc": "os", "call": "LogMessage", "message": "id 5c1d7e2a-93b4-4f60-8a1e-2d7b9f04c6e3"})"},
      {"an SDK key", kSecrets,
       R"({"t": 91, "svc": "applovin", "call": "SetSdkKey", "sdkKey": "dovrenna-max-sdk-key"})"},
      {"a test-device id", kSecrets,
       R"({"t": 91, "svc": "consent", "call": "RequestConsentInfoUpdate", "testDevices": ["6F2A9C41D07B83E5A1C4F9027DB36E18_"]})"},
      {"an address without a gate", kGate,
       R"({"t": 91, "svc": "os", "call": "OpenUrl", "address": "https://dovrenna.com/games"})"},
      {"the Wi-Fi picker without a gate", kGate,
       R"({"t": 91, "svc": "os", "call": "OpenWifiPicker", "opened": true})"},
  };
  for (const Breach& breach : breaches) {
    SCOPED_TRACE(breach.name);
    // A new copy for every breach. Adding to one shared list would carry the earlier breaches into
    // the later reports.
    std::vector<std::string> lines = kGoodRun;
    lines.push_back(breach.line);
    const AuditReport report = Audit(lines);
    EXPECT_FALSE(report.holds());
    // Looks at all seven rules. The broken one must name just the added line, the tenth after a
    // good run of nine, and the other six must name none.
    for (int rule = kReadable; rule <= kGate; ++rule)
      EXPECT_EQ(
          Offending(report, static_cast<Rule>(rule)),
          rule == breach.rule ? std::vector<std::size_t>{lines.size()} : std::vector<std::size_t>{})
          << report.verdicts[static_cast<std::size_t>(rule)].rule;
  }
}

TEST(Audit, TheOrderOfTheLogCounts) {
  // A request before any consent was applied, and an interstitial after the first minute
  // but before the play began.
  const AuditReport early = Audit({
      R"({"t": 3, "svc": "admob", "call": "LoadInterstitialAd", "extras": {"npa": "1"}, "tagForChildDirectedTreatment": true, "tagForUnderAgeOfConsent": true, "maxAdContentRating": "G"})",
      R"({"t": 4, "svc": "applovin", "call": "SetHasUserConsent", "consent": true})",
      R"({"t": 5, "svc": "admob", "call": "LoadInterstitialAd", "extras": {"npa": "0"}, "tagForChildDirectedTreatment": true, "tagForUnderAgeOfConsent": true, "maxAdContentRating": "G"})",
      R"({"t": 61, "svc": "applovin", "call": "ShowInterstitial", "closableAfter": 2})",
      R"({"t": 62, "svc": "app", "call": "SceneActive", "scene": "Scene2"})",
      R"({"t": 80, "svc": "applovin", "call": "ShowInterstitial", "closableAfter": 2})",
  });
  EXPECT_EQ(Offending(early, kRequests), std::vector<std::size_t>{1});
  EXPECT_EQ(early.verdicts[kRequests].offences[0].why, "no consent had been applied before it");
  EXPECT_EQ(Offending(early, kEarlyInterstitial), std::vector<std::size_t>{4});

  // A pass lets one address out, and only soon after it.
  const AuditReport gate = Audit({
      R"({"t": 10, "svc": "gate", "call": "Passed", "for": "more games"})",
      R"({"t": 10, "svc": "os", "call": "OpenUrl", "address": "https://a.example"})",
      R"({"t": 10, "svc": "os", "call": "OpenUrl", "address": "https://b.example"})",
      R"({"t": 20, "svc": "gate", "call": "Passed", "for": "rate us"})",
      R"({"t": 22, "svc": "os", "call": "OpenUrl", "address": "https://c.example"})",
  });
  EXPECT_EQ(Offending(gate, kGate), (std::vector<std::size_t>{3, 5}));
}

TEST(AuditMode, PrintsOneLinePerRuleAndExitsByTheVerdict) {
  testing_support::TempFolder data;
  std::ostringstream out, err;
  // Exit code 2 means that the audit could not be made, as opposed to 0 when the rules hold and 1
  // when some do not. The folder is missing here, and in the second call it exists but has no log.
  // Both messages collect in the same stream, so each check looks for its own wording.
  EXPECT_EQ(app::RunAudit(data.path() / "missing", out, err), 2);
  EXPECT_NE(err.str().find("there is no folder"), std::string::npos) << err.str();
  EXPECT_EQ(app::RunAudit(data.path(), out, err), 2);
  EXPECT_NE(err.str().find("there is no events.jsonl in"), std::string::npos) << err.str();

  {
    // The stream lives in a block of its own so that it is closed, and its lines are written out,
    // before the audit reads the file.
    std::ofstream log(data.path() / "events.jsonl");
    for (const auto& line : kGoodRun) log << line << '\n';
  }
  out.str("");
  EXPECT_EQ(app::RunAudit(data.path(), out, err), 0);
  EXPECT_NE(
      out.str().find("every address or Wi-Fi picker opened was preceded by a passed gate: ok\n"),
      std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("all 7 rules hold (9 lines)\n"), std::string::npos) << out.str();

  {
    // Appends a tenth line to the nine already there. The only pass in the log was given at 90 and
    // used at 90.5, so the address opened at 95 has none.
    std::ofstream log(data.path() / "events.jsonl", std::ios::app);
    log << R"({"t": 95, "svc": "os", "call": "OpenUrl", "address": "https://x.example"})" << '\n';
  }
  // From here the real program is started, so that reading the option, the standard output and the
  // process exit code are covered as well as RunAudit itself.
  const auto run = testing_support::RunProgram({"--audit", data.path().string()});
  EXPECT_EQ(run.code, 1);
  // The report gives the rule with its number of offences, then the line number, the reason and
  // the start of the offending line itself.
  EXPECT_NE(
      run.out.find(
          "every address or Wi-Fi picker opened was preceded by a passed gate: 1 offending line\n"
          "  line 10: no gate was passed for it: {\"t\": 95"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("1 of 7 rules do not hold (10 lines)\n"), std::string::npos) << run.out;
}

// The monkey and a child open the game again and again on one data folder: every launch kept
// there is audited, each on its own clock.
TEST(AuditMode, AuditsEveryLaunchKeptInTheFolderEachOnItsOwn) {
  testing_support::TempFolder data;
  // Opening the file this way empties it first, so writing the same name again replaces that
  // launch. This is how the broken launches are exchanged for good ones further down.
  const auto write = [&](const std::string& name, const std::vector<std::string>& lines) {
    std::filesystem::create_directories((data.path() / name).parent_path());
    std::ofstream log(data.path() / name);
    for (const auto& line : lines) log << line << '\n';
  };
  // Breaks the gate rule in the first launch. The good run in the next file does contain a passed
  // gate, but a pass in one launch must not count for another.
  const std::string ungated =
      R"({"t": 3, "svc": "os", "call": "OpenUrl", "address": "https://dovrenna.com/terms-of-use"})";
  // Two minutes into the first launch an interstitial is fine; thirty seconds into the
  // second, the same line is not.
  const std::string late =
      R"({"t": 120, "svc": "applovin", "call": "ShowInterstitial", "closableAfter": 2})";
  const std::string early =
      R"({"t": 30, "svc": "applovin", "call": "ShowInterstitial", "closableAfter": 2})";
  // Placed before both interstitials, so the baking scene has already been seen in each launch and
  // only the time since its start decides.
  const std::string baking = R"({"t": 10, "svc": "app", "call": "SceneActive", "scene": "Scene2"})";
  write("events/0001.jsonl", {ungated, baking, late});
  write("events/0002.jsonl", kGoodRun);
  write("events/0003.jsonl", {baking, early});
  // The name is not a launch number, so this file must be left out. If it were read, its text
  // would break the rule on readable lines and add to the line count.
  write("events/notes.jsonl", {"not a launch's log"});
  write("events.jsonl", kGoodRun);

  const auto run = testing_support::RunProgram({"--audit", data.path().string()});
  EXPECT_EQ(run.code, 1);
  // Three numbered files are the earlier launches, and events.jsonl beside the folder is the
  // fourth launch in the totals.
  EXPECT_NE(run.out.find("and the 3 earlier launches kept in"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("every address or Wi-Fi picker opened was preceded by a passed gate: 1 "
                         "offending line\n  events/0001.jsonl line 1: no gate was passed for it"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("before the first baking scene: 1 offending line\n  events/0003.jsonl "
                         "line 2: shown within the launch's first minute"),
            std::string::npos)
      << run.out;
  // The lines add up as 3 + 9 + 2 + 9 = 23. Two rules fail, the gate rule in 0001 and the early
  // interstitial in 0003, and a failure in any one launch makes the rule fail for the whole
  // folder.
  EXPECT_NE(run.out.find("2 of 7 rules do not hold in 4 launches (23 lines)"), std::string::npos)
      << run.out;

  // The same launches, kept clean, pass.
  write("events/0001.jsonl", kGoodRun);
  // Every launch is now the good run, so the total is 4 times 9, or 36 lines. The stray
  // notes.jsonl is still in the folder and still must not count.
  write("events/0003.jsonl", kGoodRun);
  const auto clean = testing_support::RunProgram({"--audit", data.path().string()});
  EXPECT_EQ(clean.code, 0) << clean.out;
  EXPECT_NE(clean.out.find("all 7 rules hold in 4 launches (36 lines)"), std::string::npos)
      << clean.out;
}

TEST(AuditMode, TakesOnlyItsFolder) {
  // The option is refused with another option after it, with another before it, and without a
  // folder. The "=" spelling is covered by the second case. The element type is written out
  // because the loop needs a list of one known type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--audit", "/tmp", "--headless"},
        std::vector<std::string>{"--autoplay", "--audit=/tmp"},
        std::vector<std::string>{"--audit"}}) {
    const auto run = testing_support::RunProgram(args);
    // This is the same code as for a folder that cannot be audited, so a caller can tell a wrong
    // command line from a log that breaks a rule, which gives 1.
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_NE(run.err.find("--audit"), std::string::npos) << run.err;
  }
}

}  // namespace
