// Recording a play: frames driven by scripted hands (taps, drags, several fingers, the back
// key, trips to the background, the network switch, a stretch of stopped game time) are
// written as a script that, replayed on a fresh world, gives the game the same input in the
// same frames; and the file is a whole script after every frame.
#include "app/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/input.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

using engine::Component;
using nlohmann::json;

// Writes down, frame by frame, what reaches the game from a player's hands.
class HandLog : public Component {
 public:
  std::vector<std::string>* lines = nullptr;

  void Note(const std::string& what) {
    if (lines) lines->push_back(std::to_string(world().time().frameCount()) + " " + what);
  }
  void OnMouseDown() override { Note("down " + name()); }
  void OnMouseUp() override { Note("up " + name()); }
  void OnMouseDrag() override {
    const auto p = world().input().mousePosition();
    Note("drag " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void Update() override {
    if (name() != "Box") return;
    const auto& input = world().input();
    if (input.GetKeyDown(engine::KeyCode::Escape)) Note("back");
    if (input.touchCount() > 1) Note("touches " + std::to_string(input.touchCount()));
  }
  void OnApplicationPause(bool paused) override {
    if (name() == "Box") Note(paused ? "paused" : "resumed");
  }

 private:
  const std::string& name() const { return gameObject().name(); }
};

constexpr const char* kScene = R"({"objects": [
  {"id": "camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"id": "Box", "position": [-3, 0, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]}, {"type": "HandLog"}]},
  {"id": "Cream", "position": [-6, -3, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]}, {"type": "HandLog"}]},
  {"id": "Bowl", "position": [5, 2, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 0]}]}
]})";

// The hands: a tap, a drag, three fingers, the back key, the network off and on, a trip to
// the background.
constexpr const char* kPlay = R"([
  {"wait": 0.2}, {"tap": "Box"}, {"wait": 0.3}, {"drag": "Cream", "to": "Bowl"},
  {"fingers": 3, "for": 0.1}, {"back": true}, {"network": false}, {"wait": 0.25},
  {"network": true}, {"background": 0.2}, {"wait": 0.5}, {"tap": "Box"}, {"wait": 0.1}
])";

// Game time stands still for these frames (a pause panel), as the test's loop says.
constexpr std::uint64_t kStopFrom = 20, kStopUntil = 35;

struct Played {
  std::vector<std::string> hands;
  std::vector<bool> network;  // each switch the script asked for
  std::uint64_t frames = 0;
};

class Recording : public ::testing::Test {
 protected:
  static void Register(engine::Registry& r) { r.Add<HandLog>("HandLog"); }

  // Plays `script` on a fresh world; with a recorder, records every frame, and checks after
  // each that the file reads as a whole script.
  Played Play(const backend::Script& script, app::Recorder* recorder) {
    testing_support::TestWorld tw{{.registerTypes = Register}};
    tw.LoadSceneText("Kitchen", kScene);
    Played run;
    for (const char* name : {"Box", "Cream"})
      tw.Object(name).GetComponent<HandLog>()->lines = &run.hands;
    bool reachable = true;
    backend::ScriptPlayer player(script, backend::ScriptHooks{[&](bool on) {
                                   run.network.push_back(on);
                                   reachable = on;
                                   return true;
                                 }});
    const auto start = tw->time().frameCount();
    while (player.BeforeFrame(tw.world(), tw.backend()).running()) {
      const auto frame = tw->time().frameCount() - start;
      if (frame == kStopFrom) tw->time().SetTimeScale(0);
      if (frame == kStopUntil) tw->time().SetTimeScale(1);
      if (recorder) recorder->BeforeFrame(tw.world(), reachable);
      tw->Frame();
      if (recorder) {
        recorder->AfterFrame(tw.world());
        const std::string text = testing_support::ReadText(recorder->file());
        EXPECT_NO_THROW(backend::Script::ParseText(text)) << "after frame " << frame << ":\n"
                                                          << text;
      }
      if (tw->time().frameCount() - start > 2000) {
        ADD_FAILURE() << "the play did not end";
        break;
      }
    }
    EXPECT_TRUE(player.status().done()) << player.status().message;
    run.frames = tw->time().frameCount() - start;
    return run;
  }

  testing_support::TempFolder folder;
};

TEST_F(Recording, ReplaysToTheSameInputInTheSameFrames) {
  const auto file = folder.path() / "play.json";
  std::string why;
  auto recorder = app::Recorder::Open(file, {1280, 720}, true, why);
  ASSERT_TRUE(recorder) << why;
  const Played recorded = Play(backend::Script::ParseText(kPlay), recorder.get());
  ASSERT_EQ(recorder->Finish(), "");

  const std::string text = testing_support::ReadText(file);
  const backend::Script recording = backend::Script::ParseText(text);
  // Only low-level steps and waits: a person's input is points, not names.
  for (const auto& step : recording.steps())
    EXPECT_TRUE(step.kind != backend::ScriptStep::Kind::Tap &&
                step.kind != backend::ScriptStep::Kind::Drag &&
                step.kind != backend::ScriptStep::Kind::Fingers)
        << step.text;
  // The stopped stretch is counted in real seconds, the rest in game seconds.
  EXPECT_NE(text.find("\"wait_real\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"wait\""), std::string::npos) << text;

  const Played replayed = Play(recording, nullptr);
  EXPECT_EQ(replayed.hands, recorded.hands);
  EXPECT_EQ(replayed.network, (std::vector<bool>{false, true}));
  EXPECT_EQ(replayed.frames, recorded.frames);
  // Everything the hands did reached the game, so the logs are not equal by being empty.
  for (const char* what : {" down Box", " up Box", " down Cream", " drag ", " up Cream",
                           " touches 3", " back", " paused", " resumed"})
    EXPECT_TRUE(
        std::any_of(recorded.hands.begin(), recorded.hands.end(),
                    [&](const std::string& l) { return l.find(what) != std::string::npos; }))
        << what;
}

TEST_F(Recording, AFileThatCannotBeWrittenIsRefusedAtOnce) {
  struct Case {
    std::filesystem::path file;
    const char* why;
  };
  const std::vector<Case> cases = {
      {folder.path(), "it is a folder"},
      {folder.path() / "missing" / "play.json", "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(app::Recorder::Open(c.file, {1280, 720}, true, why)) << c.file;
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
