// A play recorded in the window and replayed headless: the window program plays a short
// scripted visit (the policy, the exit panel's pause, the network off and on, a trip to the
// background, the play button, the cake bubble, two drags in the mixing machine) with
// --record, and `--headless --script` of the recording on a fresh data folder goes through
// the same scenes at the same times and makes the same calls to the outside services.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/window/window_support.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

using nlohmann::json;
using testing_support::RunProgram;

constexpr const char* kPlay = R"([
  {"wait": 1.5}, {"tap_if": "AcceptButton"}, {"until_scene": "HomePage", "timeout": 30},
  {"wait": 1}, {"back": true}, {"wait_real": 1}, {"tap": "ExitNoButton"}, {"wait": 0.5},
  {"network": false}, {"wait_real": 1}, {"network": true}, {"background": 0.5}, {"wait": 1},
  {"tap": "PlayButton"}, {"wait": 2}, {"tap": "TapToStart"},
  {"until_scene": "Selection", "timeout": 15}, {"wait": 1.5}, {"tap": "BubbleButton"},
  {"until_scene": "Scene2", "timeout": 15}, {"wait": 1},
  {"drag": "Flour", "to": "MixerBowl"}, {"wait": 0.5}, {"drag": "Sugar", "to": "MixerBowl"},
  {"wait": 1}
])";

// The event log's lines, without what depends on the computer's clock rather than the
// game's: the local date a notification is due on.
std::vector<std::string> EventLines(const std::filesystem::path& dataDir) {
  std::vector<std::string> lines;
  std::ifstream in(dataDir / "events.jsonl");
  for (std::string line; std::getline(in, line);) {
    json entry = json::parse(line);
    entry.erase("fireTime");
    lines.push_back(entry.dump());
  }
  return lines;
}

std::vector<std::string> SceneLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("scene ", 0) == 0) lines.push_back(line);
  return lines;
}

TEST(RecordAndReplay, AWindowPlayReplaysHeadlessToTheSameScenesAndServiceCalls) {
  SKIP_WITHOUT_DISPLAY();
  testing_support::TempFolder folder;
  const auto play = folder.path() / "play.json";
  const auto recording = folder.path() / "recording.json";
  std::ofstream(play) << kPlay;
  const std::string environment =
      window_tests::FindDisplay().offscreen ? "SDL_VIDEODRIVER=offscreen " : "";

  const auto window =
      RunProgram({"--data-dir", (folder.path() / "window").string(), "--seed", "7", "--trace",
                  "--script", play.string(), "--record", recording.string()},
                 environment);
  ASSERT_EQ(window.code, 0) << window.err;
  const auto replay = RunProgram({"--headless", "--data-dir", (folder.path() / "replay").string(),
                                  "--seed", "7", "--trace", "--script", recording.string()});
  ASSERT_EQ(replay.code, 0) << replay.err;

  const auto scenes = SceneLines(window.out);
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back().rfind("scene Scene2 t=", 0), 0u) << window.out;
  EXPECT_EQ(SceneLines(replay.out), scenes);

  const auto events = EventLines(folder.path() / "window");
  EXPECT_EQ(EventLines(folder.path() / "replay"), events);
  // The switches and the pause reached the services in the window, so the replay made them.
  for (const char* call : {"\"SetNetworkReachable\"", "\"SceneActive\""})
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const std::string& l) {
      return l.find(call) != std::string::npos;
    })) << call;

  // The recording holds a person's input as points, never the names the play tapped.
  const std::string text = testing_support::ReadText(recording);
  EXPECT_EQ(text.find("\"tap"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"drag\""), std::string::npos) << text;
  for (const char* step : {"\"press\"", "\"move\"", "\"release\"", "\"back_down\"", "\"network\"",
                           "\"background\"", "\"wait_real\""})
    EXPECT_NE(text.find(step), std::string::npos) << step;
}

// A recording that cannot be written stops the run before the window opens.
TEST(RecordAndReplay, AnUnwritableRecordingIsRefusedBeforeTheWindow) {
  testing_support::TempFolder folder;
  const auto outcome =
      RunProgram({"--data-dir", (folder.path() / "data").string(), "--frames", "5", "--record",
                  (folder.path() / "no" / "such" / "folder.json").string()},
                 "env -u DISPLAY SDL_VIDEODRIVER=none ");
  EXPECT_EQ(outcome.code, 2);
  EXPECT_NE(outcome.err.find("the recording "), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("cannot be written: No such file or directory"), std::string::npos)
      << outcome.err;
  EXPECT_EQ(outcome.err.find("display"), std::string::npos) << outcome.err;
}

}  // namespace
