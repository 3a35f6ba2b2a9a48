// Scripted input: a JSON list of steps performed through the backend's raw input (fingers
// with screen positions, the back key), one frame at a time, as a person would.
// Tests, the scripted full run and `dovrenna --script` all play scripts with ScriptPlayer.
//
// Steps (times in seconds, never negative):
//   {"wait": S}                     S seconds of game time (fails when game time stands still:
//                                   see StoppedTimeLimit)
//   {"wait_real": S}                S seconds of real time
//   {"tap": NAME}                   press on the named active object one frame, release the next
//   {"tap_if": NAME}                the same when the object is active; otherwise nothing
//   {"drag": NAME, "to": NAME2}     press on NAME, move to NAME2 over 30 frames, release
//   {"back": true}                  press the back key one frame, release it the next
//   {"until_scene": NAME, "timeout": S}   wait until NAME is active; fails after S real seconds
//   {"fingers": N, "for": S}        hold N fingers (1 to 10) round the screen centre, then lift
//   {"network": true|false}         switch the device's network reachability
//   {"background": S}               the app goes to the background for S real seconds and back
//   {"screenshot": FILE}            save what the window shows as a PNG in FILE (no window: none)
// A recording of a person's play uses the low-level steps, which take no frame of their own:
// they set the input of the coming frame, and the waits between them make the frames.
//   {"press": [X, Y], "finger": N}  finger N (0 to 9, default 0) goes down at the point
//   {"move": [X, Y], "finger": N}   finger N, which is down, moves to the point
//   {"release": N}                  finger N lifts
//   {"back_down": true|false}       the back key is held down, or let go
//   {"background": true|false}      the app goes to the background, or comes back
// Points are pixels of the script's reference screen (the project's screen size), origin
// bottom-left, and are scaled to the screen the script plays on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/input_sink.h"
#include "platform/engine/math.h"

namespace engine {
class World;
}

namespace backend {

// What a script may hold at most: a longer text, more steps, or times (waits, time-outs,
// holds, trips to the background) that add up to more, are refused before it starts, so that
// no script fills the memory or plays for ever.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;  // 16 MiB
inline constexpr std::size_t kMaxScriptSteps = 500000;
inline constexpr double kMaxScriptSeconds = 24 * 60 * 60;  // a day

// A script that does not validate: every problem, one line each naming the step.
class ScriptError : public std::runtime_error {
 public:
  // `notJson`: the text is not a JSON document the script reader takes (not JSON, or nested
  // too deeply), rather than a list with bad steps. `overLimits`: the script is larger or
  // longer than the limits above allow.
  explicit ScriptError(std::vector<std::string> problems, bool notJson = false,
                       bool overLimits = false);
  const std::vector<std::string>& problems() const { return problems_; }
  bool notJson() const { return notJson_; }
  bool overLimits() const { return overLimits_; }

 private:
  std::vector<std::string> problems_;
  bool notJson_;
  bool overLimits_;
};

// How long, in real seconds, a wait for `gameSeconds` of game time may take before game time
// counts as standing still (a pause nobody ends): max(10 · gameSeconds, 60). Scripted waits
// and the program's --seconds both keep to it.
double StoppedTimeLimit(double gameSeconds);

struct ScriptStep {
  enum class Kind {
    Wait,
    WaitReal,
    Tap,
    TapIf,
    Drag,
    Back,
    UntilScene,
    Fingers,
    Network,
    Background,
    Press,
    Move,
    Release,
    BackDown,
    SetBackground,
    Screenshot
  };
  Kind kind = Kind::Wait;
  int number = 0;          // 1-based position in the script
  std::string text;        // the step as written, for messages (a long one cut short)
  std::string name;        // tap, tap_if, drag (from), until_scene (the scene), screenshot (file)
  std::string to;          // drag
  double seconds = 0;      // wait, wait_real, until_scene (time-out), fingers (for), background
  int fingers = 0;         // fingers
  bool reachable = false;  // network
  int finger = 0;          // press, move, release
  engine::Vector2 point;   // press, move: reference-screen pixels
  bool down = false;       // back_down; set_background: in the background
};

// The reference screen a script's points are written for, when no project says otherwise.
inline constexpr engine::Vector2 kDefaultScriptScreen{1280, 720};

class Script {
 public:
  Script() = default;
  // The whole script is checked first; throws ScriptError listing every bad step. Points
  // must lie on `screen`, the reference screen they are written for; a finger is pressed
  // only when it is up and moved or released only when it is down; the limits above hold.
  static Script Parse(const nlohmann::json& steps, engine::Vector2 screen = kDefaultScriptScreen);
  static Script ParseText(std::string_view text, engine::Vector2 screen = kDefaultScriptScreen);

  const std::vector<ScriptStep>& steps() const { return steps_; }
  engine::Vector2 screen() const { return screen_; }

 private:
  std::vector<ScriptStep> steps_;
  engine::Vector2 screen_ = kDefaultScriptScreen;
};

// What a script may ask of the program around the engine.
struct ScriptHooks {
  // Switches the device's network reachability; returns false when the switch failed.
  // Empty when the program has no device simulation.
  std::function<bool(bool reachable)> setNetwork;
  // Saves what the window shows as a PNG; returns what went wrong, or an empty text. Empty
  // when there is no window: a screenshot step then takes no picture and the script goes on.
  std::function<std::string(const std::string& file)> screenshot;
};

// Plays a script: call BeforeFrame before every World::Frame. It sets the backend's input (its
// InputSink) for the coming frame and answers whether to run it (Running), or that the script
// is over (Done) or has failed (Failed, with a message naming the step). A step that takes
// frames plays as a routine that sets each coming frame's input and waits while the frame runs;
// the other steps take no frame. Taps and drags use finger 0; the player lifts every finger it
// holds when it fails.
class ScriptPlayer {
 public:
  enum class State { Running, Done, Failed };
  struct Status {
    State state = State::Running;
    std::string message;  // why it failed
    bool running() const { return state == State::Running; }
    bool done() const { return state == State::Done; }
    bool failed() const { return state == State::Failed; }
  };

  static constexpr int kDragFrames = 30;

  explicit ScriptPlayer(Script script, ScriptHooks hooks = {});
  ~ScriptPlayer();
  // A step under way refers to its player.
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  Status BeforeFrame(engine::World& world, InputSink& input);

  const Status& status() const { return status_; }
  // 0-based index of the step being played (the number of steps when done).
  std::size_t stepIndex() const { return index_; }
  const Script& script() const { return script_; }

 private:
  class StepRoutine;  // a step that takes frames, as it plays (script.cpp)

  // Performs a step that takes no frame, or starts one that does and returns its routine.
  std::unique_ptr<StepRoutine> Begin(const ScriptStep& step);
  StepRoutine Wait(const ScriptStep& step);
  StepRoutine WaitReal(const ScriptStep& step);
  StepRoutine Tap(const ScriptStep& step);
  StepRoutine Drag(const ScriptStep& step);
  StepRoutine Back();
  StepRoutine UntilScene(const ScriptStep& step);
  StepRoutine Fingers(const ScriptStep& step);
  StepRoutine Background(const ScriptStep& step);

  // The world and input of the BeforeFrame under way.
  engine::World& world() { return *world_; }
  engine::RawInput& input() { return *input_; }
  double real();
  bool PointOf(const std::string& name, engine::Vector2& out);
  void Press(int id, engine::Vector2 at);
  void Release(int id);
  void ReleaseAll();
  void Fail(std::string why) { failure_ = std::move(why); }

  Script script_;
  ScriptHooks hooks_;
  Status status_;
  std::size_t index_ = 0;
  std::unique_ptr<StepRoutine> step_;  // the step under way, waiting for the next frame
  engine::World* world_ = nullptr;
  engine::RawInput* input_ = nullptr;
  std::vector<int> held_;  // finger ids this player holds down
  std::string failure_;
};

}  // namespace backend
