// The shipped ad pace, as a child meets it: several whole bakes in one launch, played from the
// shipped walkthroughs at a child's pace (a long look round each scene before the first touch,
// a pause before every touch), with no interstitial sooner than three minutes of game time
// after the last full-screen ad, and the family audit kept.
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
using nlohmann::json;
using testing_support::ReadText;
using testing_support::RunProgram;

constexpr int kBakes = 3;
constexpr double kLookRound = 35;  // seconds a child looks at a new scene before touching it
constexpr double kPause = 2.5;     // seconds before each touch
constexpr double kAdGap = 180;     // the shipped NextInterstitialDelay

json Walkthrough(const std::string& scene) {
  return json::parse(
      ReadText(fs::path(DOVRENNA_SOURCE_ASSETS) / "walkthroughs" / (scene + ".json")));
}

// One script for the whole launch: the start-up, then `bakes` times the home page and the
// kitchen, each scene's walkthrough played when that scene is active, slowed down.
json ChildsPaceScript(int bakes) {
  std::vector<std::string> route{"Startup"};
  for (int i = 0; i < bakes; ++i)
    for (const char* scene : {"HomePage", "Selection", "Scene2", "Scene4", "Scene3", "Scene5",
                              "Scene6", "Scene7", "Scene8"})
      route.emplace_back(scene);
  json script = json::array();
  for (const auto& scene : route) {
    script.push_back({{"until_scene", scene}, {"timeout", 60}});
    // The start-up's policy panel is a grown-up's; the bar goes on by itself.
    if (scene != "Startup") script.push_back({{"wait", kLookRound}});
    for (const auto& step : Walkthrough(scene)) {
      if (step.contains("tap") || step.contains("tap_if") || step.contains("drag"))
        script.push_back({{"wait", kPause}});
      script.push_back(step);
    }
  }
  script.push_back({{"until_scene", "HomePage"}, {"timeout", 60}});
  return script;
}

std::vector<json> Events(const fs::path& file) {
  std::vector<json> events;
  std::istringstream lines(ReadText(file));
  for (std::string line; std::getline(lines, line);) events.push_back(json::parse(line));
  return events;
}

bool IsInterstitial(const json& e) {
  return e["call"] == "ShowInterstitialAd" || e["call"] == "ShowInterstitial";
}

bool IsFullScreen(const json& e) {
  return IsInterstitial(e) || e["call"] == "ShowRewardedAd" || e["call"] == "ShowAppOpenAd";
}

TEST(AdPace, SeveralBakesAtAChildsPaceKeepThreeMinutesAfterEveryFullScreenAd) {
  testing_support::TempFolder folder;
  const fs::path script = folder.path() / "childs-pace.json";
  std::ofstream(script) << ChildsPaceScript(kBakes).dump(1);
  const fs::path data = folder.path() / "data";

  const auto run = RunProgram(
      {"--headless", "--trace", "--script", script.string(), "--data-dir", data.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  int finales = 0;
  std::istringstream trace(run.out);
  for (std::string line; std::getline(trace, line);) finales += line.rfind("scene Scene8 ", 0) == 0;
  EXPECT_EQ(finales, kBakes) << run.out;

  const auto events = Events(data / "events.jsonl");
  double lastFullScreen = -1, end = 0;
  int interstitials = 0;
  for (const auto& e : events) {
    end = e["t"].get<double>();
    if (!IsFullScreen(e)) continue;
    const double t = e["t"].get<double>();
    if (IsInterstitial(e)) {
      ++interstitials;
      if (lastFullScreen >= 0) {
        EXPECT_GE(t - lastFullScreen, kAdGap) << e.dump();
      }
    }
    lastFullScreen = t;
  }
  // A bake at this pace takes about ten minutes: breaks do come, each after its wait.
  EXPECT_GT(end, kBakes * 8 * 60.0);
  EXPECT_GE(interstitials, kBakes);

  const auto audit = RunProgram({"--audit", data.string()});
  EXPECT_EQ(audit.code, 0) << audit.out << audit.err;
}

}  // namespace
