// The shipped game from the outside: the program's autoplay on a fresh data folder and again on
// the same folder, and the scene check on the shipped assets.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadText;
using testing_support::RunProgram;

std::vector<std::string> Scenes(const std::string& trace) {
  std::vector<std::string> names;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("scene ", 0) == 0) names.push_back(line.substr(6, line.find(" t=") - 6));
  return names;
}

std::vector<nlohmann::json> Events(const fs::path& file) {
  std::vector<nlohmann::json> events;
  std::istringstream lines(ReadText(file));
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

// Game time of the first event of the call, or -1.
double FirstAt(const std::vector<nlohmann::json>& events, const char* svc, const char* call) {
  for (const auto& e : events)
    if (e["svc"] == svc && e["call"] == call) return e["t"].get<double>();
  return -1;
}

bool HasReport(const std::vector<nlohmann::json>& events, const std::string& fragment) {
  for (const auto& e : events)
    if ((e["call"] == "ReportEvent" &&
         e["json"].get<std::string>().find(fragment) != std::string::npos) ||
        (e["call"] == "LogMessage" &&
         e["message"].get<std::string>().find(fragment) != std::string::npos))
      return true;
  return false;
}

TEST(ShippedRun, AutoplayBakesThroughTheKitchenBackToTheHomePageAndAgainWithoutThePolicy) {
  testing_support::TempFolder data;
  const std::vector<std::string> args{"--headless", "--autoplay", "--trace", "--data-dir",
                                      data.path().string()};
  // Every hand-over between baking scenes passes the loading scene.
  const std::vector<std::string> order{"Startup",       "HomePage", "LoadingInGame", "Selection",
                                       "LoadingInGame", "Scene2",   "LoadingInGame", "Scene4",
                                       "LoadingInGame", "Scene3",   "LoadingInGame"};

  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    const auto run = RunProgram(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto scenes = Scenes(run.out);
    ASSERT_GT(scenes.size(), order.size()) << run.out;
    EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + order.size()), order)
        << run.out;
    EXPECT_EQ(scenes.back(), "HomePage") << run.out;

    const auto events = Events(data.path() / "events.jsonl");
    // The first launch waits on the policy panel before the ads start; a later one starts
    // them with the scene.
    const double started = FirstAt(events, "remote_config", "FetchConfigs");
    if (launch == 1)
      EXPECT_GT(started, 1.0);
    else
      EXPECT_LT(started, 0.1);
    EXPECT_TRUE(HasReport(events, "Consent is gathered with status : "));
    EXPECT_TRUE(HasReport(events, R"({"Monetization":{"PersonalizedAds":)"));
    EXPECT_EQ(HasReport(events, R"({"Monetization":{"Version":"3.0.0"}})"), launch == 1);
  }
  const auto prefs = nlohmann::json::parse(ReadText(data.path() / "prefs.json"));
  EXPECT_EQ(prefs["int"]["PrivacyPolicy"], 1);
  for (const char* done : {"s2btn", "s3btn", "s4btn"}) EXPECT_EQ(prefs["int"][done], 1) << done;
}

TEST(ShippedRun, TheShippedScenesPassTheSceneCheck) {
  const auto check = RunProgram({"--check-scenes"});
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "");
}

}  // namespace
