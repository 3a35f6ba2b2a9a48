// Whole runs of the program, audited: the shipped autoplay on a fresh data folder keeps every
// family rule; the same game with its ads manager's family mode switched off does not, nor
// one whose ad networks keep their ads shut for too long.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunProgram;

// Runs the program twice, once to play and once to audit; the two runs share nothing here but the
// data folder, so it must outlive both calls. A failed play is recorded without stopping, so the
// audit's outcome still comes back for the caller to judge by its exit code and text.
testing_support::ProgramOutcome AutoplayThenAudit(const fs::path& assets, const fs::path& data) {
  const auto run = RunProgram(
      {"--headless", "--autoplay", "--assets", assets.string(), "--data-dir", data.string()});
  EXPECT_EQ(run.code, 0) << run.err;
  return RunProgram({"--audit", data.string()});
}

TEST(FamilyRun, TheShippedAutoplayKeepsEveryRule) {
  testing_support::TempFolder data;
  const auto audit = AutoplayThenAudit(DOVRENNA_SOURCE_ASSETS, data.path());
  EXPECT_EQ(audit.code, 0) << audit.out;
  // The count is part of the text looked for, so an audit with a rule more or less fails here even
  // if every rule holds.
  EXPECT_NE(audit.out.find("all 7 rules hold"), std::string::npos) << audit.out;
}

TEST(FamilyRun, WithTheFamilyModeOffTheAuditFails) {
  testing_support::TempFolder assets, data;
  // The scene is edited in a copy, since the other tests run on the source assets.
  fs::copy(DOVRENNA_SOURCE_ASSETS, assets.path(), fs::copy_options::recursive);
  const fs::path startup = assets.path() / "scenes" / "Startup.json";
  std::string scene = testing_support::ReadText(startup);
  const std::string family = R"("IsForFamily": true)";
  const auto at = scene.find(family);
  // Must stop here when the text is missing: replace() throws if given npos as its position.
  ASSERT_NE(at, std::string::npos);
  scene.replace(at, family.size(), R"("IsForFamily": false)");
  // The unnamed stream closes at the end of this statement, so the whole scene is on disk before
  // the program reads it.
  std::ofstream(startup, std::ios::trunc) << scene;

  const auto audit = AutoplayThenAudit(assets.path(), data.path());
  EXPECT_EQ(audit.code, 1) << audit.out;
  // Each text ends just before the rule's verdict, so the two characters after it tell whether the
  // rule held: "...shown: ok" compares equal to "ok" and fails the test.
  for (const char* broken :
       {"every ad request is child-directed, under age, rated G and personalised as consent says: ",
        "no app-open ad was requested or shown: ",
        "no interstitial was shown in a launch's first minute or before the first baking "
        "scene: "}) {
    const auto line = audit.out.find(broken);
    ASSERT_NE(line, std::string::npos) << broken << "\n" << audit.out;
    EXPECT_NE(audit.out.compare(line + std::string(broken).size(), 2, "ok"), 0) << broken << "\n"
                                                                                << audit.out;
  }
}

TEST(FamilyRun, ALateConsentReachesEveryNetworkAndTheAuditAgrees) {
  // The form is answered after the start-up stopped waiting for it (10 s): the networks
  // first run with the time-out's "not personalised", then all learn the answer together.
  testing_support::TempFolder data;
  const fs::path profile = data.path() / "late-consent.json";
  std::ofstream(profile) << R"({"consent": {"answer": "consent", "answerAfter": 14}})";
  const auto run = RunProgram({"--headless", "--autoplay", "--profile", profile.string(),
                               "--data-dir", data.path().string()});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string events = testing_support::ReadText(data.path() / "events.jsonl");
  // These searches show that both values were sent, in whatever order and to whichever network;
  // they match the log's exact key order and spacing.
  EXPECT_NE(events.find(R"("call": "SetHasUserConsent", "consent": false)"), std::string::npos);
  EXPECT_NE(events.find(R"("call": "SetHasUserConsent", "consent": true)"), std::string::npos);
  const auto audit = RunProgram({"--audit", data.path().string()});
  EXPECT_EQ(audit.code, 0) << audit.out;
  EXPECT_NE(audit.out.find("all 7 rules hold"), std::string::npos) << audit.out;
}

TEST(FamilyRun, AdsThatLockTheirCloseTooLongFailTheCloseRuleAlone) {
  testing_support::TempFolder data;
  const fs::path profile = data.path() / "slow-close.json";
  // Six seconds is one over the rule's limit of five, and both networks get it, so it doesn't
  // matter which one fills an ad.
  std::ofstream(profile)
      << R"({"admob": {"closeLockSeconds": 6}, "applovin": {"closeLockSeconds": 6}})";
  const auto run = RunProgram({"--headless", "--autoplay", "--profile", profile.string(),
                               "--data-dir", data.path().string()});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto audit = RunProgram({"--audit", data.path().string()});
  EXPECT_EQ(audit.code, 1) << audit.out;
  EXPECT_NE(audit.out.find("every full-screen ad could be closed within 5 s of showing: "),
            std::string::npos);
  EXPECT_NE(audit.out.find("it could be closed only after 6.0 s"), std::string::npos) << audit.out;
  // One broken rule of seven means the other six held, which is what shows that the slow close
  // upsets nothing else.
  EXPECT_NE(audit.out.find("1 of 7 rules do not hold"), std::string::npos) << audit.out;
}

}  // namespace
