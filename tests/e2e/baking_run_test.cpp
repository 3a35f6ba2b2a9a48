// The whole kitchen as the shipped autoplay plays it, from the home page back to the home page,
// on a fresh data folder and again on the same folder: the shipped ad pace, the rewarded unlock
// of a decoration option and the flags the baking scenes store.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

using testing_support::ReadText;
using testing_support::RunProgram;

// (scene, game time it became active), from the trace.
std::vector<std::pair<std::string, double>> Trace(const std::string& out) {
  std::vector<std::pair<std::string, double>> scenes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("scene ", 0) != 0) continue;
    const auto at = line.find(" t=");
    scenes.emplace_back(line.substr(6, at - 6), std::stod(line.substr(at + 3)));
  }
  return scenes;
}

// The calls of a service made while `scene` was the active scene.
int CallsDuring(const std::string& events, const std::vector<std::pair<std::string, double>>& trace,
                const std::string& scene, const std::string& svc, const std::string& call) {
  double from = -1, to = 1e9;
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].first == scene) {
      from = trace[i].second;
      if (i + 1 < trace.size()) to = trace[i + 1].second;
    }
  int count = 0;
  std::istringstream lines(events);
  for (std::string line; std::getline(lines, line);) {
    const auto e = nlohmann::json::parse(line);
    const double t = e["t"].get<double>();
    if (e["svc"] == svc && e["call"] == call && t >= from && t < to) ++count;
  }
  return count;
}

TEST(BakingRun, AutoplayBakesACakeFromTheHomePageBackToTheHomePageTwice) {
  testing_support::TempFolder data;
  const std::vector<std::string> args{"--headless", "--autoplay", "--trace", "--data-dir",
                                      data.path().string()};
  const std::vector<std::string> kitchen{"Selection", "Scene2", "Scene4", "Scene3",
                                         "Scene5",    "Scene6", "Scene7", "Scene8"};
  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    const auto run = RunProgram(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto trace = Trace(run.out);
    std::vector<std::string> route;
    for (const auto& [scene, t] : trace)
      if (scene != "LoadingInGame") route.push_back(scene);
    std::vector<std::string> expected{"Startup", "HomePage"};
    expected.insert(expected.end(), kitchen.begin(), kitchen.end());
    expected.push_back("HomePage");
    EXPECT_EQ(route, expected) << run.out;

    const std::string events = ReadText(data.path() / "events.jsonl");
    // The locked shape is unlocked by a video on the first launch only; it stays unlocked.
    const int rewarded = CallsDuring(events, trace, "Scene6", "applovin", "ShowRewardedAd") +
                         CallsDuring(events, trace, "Scene6", "admob", "ShowRewardedAd");
    EXPECT_EQ(rewarded, launch == 1 ? 1 : 0);
    // The shipped pace keeps three minutes after every full-screen ad, so a bake of three
    // minutes with its video has one interstitial at most, whatever the breaks ask for.
    int interstitials = 0;
    std::istringstream lines(events);
    for (std::string line; std::getline(lines, line);) {
      const auto call = nlohmann::json::parse(line)["call"];
      interstitials += call == "ShowInterstitial" || call == "ShowInterstitialAd";
    }
    EXPECT_LE(interstitials, 1);
  }
  const auto prefs = nlohmann::json::parse(ReadText(data.path() / "prefs.json"));
  EXPECT_EQ(prefs["int"]["ShapeOption5"], 1);
  EXPECT_EQ(prefs["int"]["s5btn"], 1);
  EXPECT_EQ(prefs["int"]["inAppRateing"], 1);
}

}  // namespace
