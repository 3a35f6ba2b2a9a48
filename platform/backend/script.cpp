// Scripted input: validation of a script and the per-frame player.
#include "platform/backend/script.h"

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/screen_point.h"
#include "platform/engine/json_input.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace backend {

namespace {

// Times are compared with this slack: a virtual-clock frame sum is not exactly 1/60 · n.
constexpr double kTimeSlack = 1e-6;
// Finger ids run from 0 to 9. The same number caps a "fingers" step, whose fingers take the ids
// from 0 up, and sizes the record of pressed fingers in Script::Parse.
constexpr int kMaxFingers = 10;
constexpr float kFingerSpacing = 60;  // pixels between held fingers

// Names from a script are quoted in messages at most this long, and a step is shown at most
// this long (as an excerpt): a name of megabytes must not make a message of megabytes.
constexpr std::size_t kShownName = 80;
constexpr std::size_t kShownStep = 200;

using Kind = ScriptStep::Kind;

std::string QuotedName(std::string_view name) {
  return "\"" + engine::InputExcerpt(name, kShownName) + "\"";
}

// The entries of the top-level list, counted without building the document (strings are
// passed over; the text need not be JSON): a script of too many steps is refused before its
// document takes the memory. At most one more than there are.
std::size_t TopLevelEntries(std::string_view text) {
  std::size_t commas = 0;
  int depth = 0;
  bool inString = false, escaped = false, any = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 1) {
      ++commas;
    }
    if (depth >= 1 && c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '[') any = true;
  }
  return any ? commas + 1 : 0;
}

// One row of the step table: which kind an action name stands for and which member may stand
// beside it.
struct StepShape {
  Kind kind;
  const char* extra;      // the one other member the step takes, or nullptr
  bool optional = false;  // the other member may be left out
};

const std::map<std::string, StepShape, std::less<>>& Shapes() {
  static const std::map<std::string, StepShape, std::less<>> shapes = {
      {"wait", {Kind::Wait, nullptr}},
      {"wait_real", {Kind::WaitReal, nullptr}},
      {"tap", {Kind::Tap, nullptr}},
      {"tap_if", {Kind::TapIf, nullptr}},
      {"drag", {Kind::Drag, "to"}},
      {"back", {Kind::Back, nullptr}},
      {"until_scene", {Kind::UntilScene, "timeout"}},
      {"fingers", {Kind::Fingers, "for"}},
      {"network", {Kind::Network, nullptr}},
      {"background", {Kind::Background, nullptr}},
      {"press", {Kind::Press, "finger", true}},
      {"move", {Kind::Move, "finger", true}},
      {"release", {Kind::Release, nullptr}},
      {"back_down", {Kind::BackDown, nullptr}},
      {"screenshot", {Kind::Screenshot, nullptr}},
  };
  return shapes;
}

std::string StepKinds() {
  std::string out;
  for (const auto& [name, shape] : Shapes()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Reads a member; returns an empty text when it is good, else what is wrong.
std::string Seconds(const nlohmann::json& j, const std::string& key, double& out) {
  if (!j.is_number()) return "\"" + key + "\" is a number of seconds";
  out = j.get<double>();
  if (!std::isfinite(out) || out < 0) return "\"" + key + "\" must be 0 or more seconds";
  return {};
}

// A number written as 2.0 is refused, since JSON reads it as a float. The range is tested as long
// long, before the narrowing to int: 9 passes, 10 does not.
std::string Finger(const nlohmann::json& j, const std::string& key, int& out) {
  if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() >= kMaxFingers)
    return "\"" + key + "\" is a finger, a whole number from 0 to " +
           std::to_string(kMaxFingers - 1);
  out = j.get<int>();
  return {};
}

// A point [x, y] in pixels of the reference screen, origin bottom-left.
std::string Point(const nlohmann::json& j, const std::string& key, engine::Vector2 screen,
                  engine::Vector2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    return "\"" + key + "\" is a point [x, y] in screen pixels";
  const double x = j[0].get<double>(), y = j[1].get<double>();
  // The far edges count as on the screen: x = 1280 passes on a 1280 wide one. The test runs on the
  // doubles, before they are narrowed to float.
  if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x > screen.x || y > screen.y)
    return "\"" + key + "\" is off the " + std::to_string(static_cast<int>(screen.x)) + " x " +
           std::to_string(static_cast<int>(screen.y)) + " screen";
  out = {static_cast<float>(x), static_cast<float>(y)};
  return {};
}

std::string Name(const nlohmann::json& j, const std::string& key, std::string& out) {
  if (!j.is_string() || j.get<std::string>().empty()) return "\"" + key + "\" is a name";
  out = j.get<std::string>();
  return {};
}

// Validates one step; returns the problem, or an empty text.
std::string ReadStep(const nlohmann::json& entry, engine::Vector2 screen, ScriptStep& step) {
  if (!entry.is_object()) return "a step is an object such as {\"tap\": \"Play\"}";
  const StepShape* shape = nullptr;
  std::string action;
  for (const auto& [key, value] : entry.items()) {
    auto it = Shapes().find(key);
    if (it == Shapes().end()) continue;
    if (shape) return "one step does one thing: \"" + action + "\" or \"" + key + "\"";
    shape = &it->second;
    action = key;
  }
  if (!shape) return "unknown step; a step is one of: " + StepKinds();
  for (const auto& [key, value] : entry.items())
    if (key != action && !(shape->extra && key == shape->extra))
      return "unknown member " + QuotedName(key) + " of a \"" + action + "\" step";
  if (shape->extra && !shape->optional && !entry.contains(shape->extra))
    return "a \"" + action + "\" step needs \"" + shape->extra + "\"";

  step.kind = shape->kind;
  const auto& v = entry[action];
  switch (shape->kind) {
    case Kind::Background:
      if (v.is_boolean()) {
        step.kind = Kind::SetBackground;
        step.down = v.get<bool>();
        return {};
      }
      if (!v.is_number()) return "\"background\" is a number of seconds, or true or false";
      return Seconds(v, action, step.seconds);
    case Kind::Wait:
    case Kind::WaitReal:
      return Seconds(v, action, step.seconds);
    case Kind::Tap:
    case Kind::TapIf:
      return Name(v, action, step.name);
    case Kind::Drag:
      if (auto e = Name(v, action, step.name); !e.empty()) return e;
      return Name(entry["to"], "to", step.to);
    case Kind::Back:
      if (!v.is_boolean() || !v.get<bool>()) return "\"back\" is true";
      return {};
    case Kind::UntilScene:
      if (auto e = Name(v, action, step.name); !e.empty()) return e;
      return Seconds(entry["timeout"], "timeout", step.seconds);
    case Kind::Fingers:
      if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > kMaxFingers)
        return "\"fingers\" is a whole number from 1 to " + std::to_string(kMaxFingers);
      step.fingers = v.get<int>();
      return Seconds(entry["for"], "for", step.seconds);
    case Kind::Network:
      if (!v.is_boolean()) return "\"network\" is true or false";
      step.reachable = v.get<bool>();
      return {};
    case Kind::Press:
    case Kind::Move:
      if (entry.contains("finger"))
        if (auto e = Finger(entry["finger"], "finger", step.finger); !e.empty()) return e;
      return Point(v, action, screen, step.point);
    case Kind::Release:
      return Finger(v, action, step.finger);
    case Kind::BackDown:
      if (!v.is_boolean()) return "\"back_down\" is true or false";
      step.down = v.get<bool>();
      return {};
    case Kind::Screenshot:
      return Name(v, action, step.name);
    case Kind::SetBackground:
      break;
  }
  return "unknown step";
}

// Seconds with two decimals, as the program's own messages give them.
std::string Seconds2(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

// The prefix of a step's messages, such as: step 3 {"tap":"Play"}.
std::string Where(const ScriptStep& step) {
  return "step " + std::to_string(step.number) + " " + step.text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

}  // namespace

ScriptError::ScriptError(std::vector<std::string> problems, bool notJson, bool overLimits)
    : std::runtime_error(Joined(problems)),
      problems_(std::move(problems)),
      notJson_(notJson),
      overLimits_(overLimits) {}

// The floor of 60 holds up to 6 game seconds: a wait of 3 may take 60 real seconds, a wait of 20
// may take 200.
double StoppedTimeLimit(double gameSeconds) {
  return std::max(10 * gameSeconds, 60.0);
}

// Which fingers the low-level steps hold as the script goes; a tap, drag or hold of fingers
// lifts them all when it ends. Returns the problem, or an empty text.
std::string FollowFingers(const ScriptStep& step, std::vector<bool>& down) {
  // Needs a step that ReadStep accepted: step.finger indexes `down` unchecked, and it is Finger
  // that keeps it within the kMaxFingers entries.
  switch (step.kind) {
    case Kind::Press:
      if (down[step.finger])
        return "finger " + std::to_string(step.finger) + " is down already (release it first)";
      down[step.finger] = true;
      return {};
    case Kind::Move:
    case Kind::Release:
      if (!down[step.finger])
        return "finger " + std::to_string(step.finger) + " is not down (press it first)";
      if (step.kind == Kind::Release) down[step.finger] = false;
      return {};
    // The player's ReleaseAll also lifts fingers that earlier press steps put down, so after a
    // press of finger 1 and a tap, a release of finger 1 is refused here.
    case Kind::Tap:
    case Kind::TapIf:
    case Kind::Drag:
    case Kind::Fingers:
      std::fill(down.begin(), down.end(), false);
      return {};
    default:
      return {};
  }
}

Script Script::Parse(const nlohmann::json& steps, engine::Vector2 screen) {
  if (!steps.is_array())
    throw ScriptError({"a script is a list of steps, such as [{\"tap\": \"Play\"}]"});
  if (steps.size() > kMaxScriptSteps)
    throw ScriptError({"a script is at most " + std::to_string(kMaxScriptSteps) +
                       " steps; this one has " + std::to_string(steps.size())},
                      false, true);
  Script script;
  script.screen_ = screen;
  std::vector<std::string> problems;
  std::vector<bool> down(kMaxFingers, false);
  double seconds = 0;  // the steps' times so far
  bool overLimits = false;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ScriptStep step;
    step.number = static_cast<int>(i + 1);
    step.text = engine::InputExcerpt(steps[i].dump(), kShownStep);
    auto problem = ReadStep(steps[i], screen, step);
    if (problem.empty()) problem = FollowFingers(step, down);
    if (!problem.empty()) {
      problems.push_back(Where(step) + ": " + problem);
      continue;
    }
    seconds += step.seconds;
    if (seconds > kMaxScriptSeconds && !overLimits) {
      overLimits = true;
      problems.push_back(Where(step) + ": the script's times add up to more than " +
                         std::to_string(static_cast<long>(kMaxScriptSeconds)) +
                         " s (a day) by this step, the most a script may take");
    }
    script.steps_.push_back(std::move(step));
  }
  if (!problems.empty()) throw ScriptError(std::move(problems), false, overLimits);
  return script;
}

Script Script::ParseText(std::string_view text, engine::Vector2 screen) {
  if (text.size() > kMaxScriptBytes)
    throw ScriptError({"a script is at most " + std::to_string(kMaxScriptBytes >> 20) +
                       " MiB; this one has " + std::to_string(text.size()) + " bytes"},
                      false, true);
  if (TopLevelEntries(text) > kMaxScriptSteps)
    throw ScriptError(
        {"a script is at most " + std::to_string(kMaxScriptSteps) + " steps; this one has more"},
        false, true);
  nlohmann::json steps;
  try {
    steps = engine::ParseJsonInput(text);
  } catch (const engine::JsonInputError& e) {
    // Within a step, say which one (and its member) as the step checks do.
    if (const auto index = e.TopIndex()) {
      const auto& path = e.path();
      const bool inMember = path.size() > 1 && std::holds_alternative<std::string>(path[1]);
      const std::string member = inMember ? e.PathText(1) : "";
      throw ScriptError(
          {"step " + std::to_string(*index + 1) +
           (member.empty() ? "" : " at " + QuotedName(member)) + ": the script is " + e.Problem()},
          true);
    }
    throw ScriptError({"the script is " + e.Describe()}, true);
  }
  return Parse(steps, screen);
}

// A step that takes frames, as it plays: a coroutine whose first part runs in the BeforeFrame
// that begins the step; each `co_await NextFrame{}` leaves the coming frame's input set and
// waits while that frame runs, to go on in the next BeforeFrame. It returns when the step is
// over, having called Fail when it failed. An exception leaves through the Resume under way.
class ScriptPlayer::StepRoutine {
 public:
  struct promise_type {
    StepRoutine get_return_object() {
      return StepRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
  };

  explicit StepRoutine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  StepRoutine(StepRoutine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  StepRoutine& operator=(StepRoutine&&) = delete;
  ~StepRoutine() {
    if (handle_) handle_.destroy();
  }

  // Plays on up to the next frame, or to the step's end; true once the step is over.
  bool Resume() {
    handle_.resume();
    return handle_.done();
  }

 private:
  std::coroutine_handle<promise_type> handle_;
};

namespace {

// The coming frame's input is set: wait while the frame runs.
struct NextFrame : std::suspend_always {};

}  // namespace

ScriptPlayer::ScriptPlayer(Script script, ScriptHooks hooks)
    : script_(std::move(script)), hooks_(std::move(hooks)) {}

ScriptPlayer::~ScriptPlayer() = default;

ScriptPlayer::Status ScriptPlayer::BeforeFrame(engine::World& world, InputSink& sink) {
  if (!status_.running()) return status_;
  world_ = &world;
  input_ = &sink.scriptedInput();
  const auto& steps = script_.steps();
  while (index_ < steps.size()) {
    const ScriptStep& step = steps[index_];
    if (!step_) step_ = Begin(step);
    if (step_) {
      if (!step_->Resume()) return status_;
      step_.reset();
    }
    if (!failure_.empty()) {
      ReleaseAll();
      status_ = {State::Failed, Where(step) + ": " + failure_};
      return status_;
    }
    ++index_;
  }
  status_ = {State::Done, {}};
  return status_;
}

std::unique_ptr<ScriptPlayer::StepRoutine> ScriptPlayer::Begin(const ScriptStep& step) {
  const auto routine = [](StepRoutine r) { return std::make_unique<StepRoutine>(std::move(r)); };
  switch (step.kind) {
    case Kind::Wait:
      return routine(Wait(step));
    case Kind::WaitReal:
      return routine(WaitReal(step));
    case Kind::Tap:
    case Kind::TapIf:
      return routine(Tap(step));
    case Kind::Drag:
      return routine(Drag(step));
    case Kind::Back:
      return routine(Back());
    case Kind::UntilScene:
      return routine(UntilScene(step));
    case Kind::Fingers:
      return routine(Fingers(step));
    case Kind::Background:
      return routine(Background(step));

    case Kind::Network:
      if (!hooks_.setNetwork)
        Fail("the device simulation is not available, so the network cannot be switched");
      else if (!hooks_.setNetwork(step.reachable))
        Fail("the device simulation did not switch the network");
      return nullptr;
    case Kind::Press:
    case Kind::Move: {
      // The reference screen's pixels, stretched to the screen played on (in double, so a
      // screen of the reference size gets the very point written).
      const engine::Vector2 screen = world().backend().ScreenSize();
      const engine::Vector2 reference = script_.screen();
      const auto scale = [](float v, float to, float from) {
        return static_cast<float>(static_cast<double>(v) * to / from);
      };
      Press(step.finger, {scale(step.point.x, screen.x, reference.x),
                          scale(step.point.y, screen.y, reference.y)});
      return nullptr;
    }
    case Kind::Release:
      Release(step.finger);
      return nullptr;
    case Kind::BackDown:
      input().backDown = step.down;
      return nullptr;
    case Kind::SetBackground:
      world().SetApplicationPaused(step.down);
      return nullptr;
    case Kind::Screenshot:
      if (hooks_.screenshot)
        if (auto problem = hooks_.screenshot(step.name); !problem.empty()) Fail(problem);
      return nullptr;
  }
  return nullptr;
}

double ScriptPlayer::real() {
  return world().time().realtimeSinceStartup();
}

ScriptPlayer::StepRoutine ScriptPlayer::Wait(const ScriptStep& step) {
  const double start = world().time().time(), startReal = real();
  while (world().time().time() - start + kTimeSlack < step.seconds) {
    if (real() - startReal > StoppedTimeLimit(step.seconds)) {
      Fail("game time stands still: " + Seconds2(world().time().time() - start) + " of " +
           Seconds2(step.seconds) + " game seconds passed in " + Seconds2(real() - startReal) +
           " real seconds");
      co_return;
    }
    co_await NextFrame{};
  }
}

ScriptPlayer::StepRoutine ScriptPlayer::WaitReal(const ScriptStep& step) {
  const double start = real();
  while (real() - start + kTimeSlack < step.seconds) co_await NextFrame{};
}

ScriptPlayer::StepRoutine ScriptPlayer::Tap(const ScriptStep& step) {
  // An optional tap: a panel that shows only sometimes (the first launch's) is passed by.
  if (step.kind == Kind::TapIf && world().Find(step.name) == nullptr) co_return;
  engine::Vector2 at;
  if (!PointOf(step.name, at)) co_return;
  Press(0, at);
  co_await NextFrame{};
  ReleaseAll();
  co_await NextFrame{};
}

ScriptPlayer::StepRoutine ScriptPlayer::Drag(const ScriptStep& step) {
  engine::Vector2 from, to;
  if (!PointOf(step.name, from) || !PointOf(step.to, to)) co_return;
  Press(0, from);
  co_await NextFrame{};
  for (int frame = 1; frame <= kDragFrames; ++frame) {
    const float t = static_cast<float>(frame) / kDragFrames;
    Press(0, from + (to - from) * t);
    co_await NextFrame{};
  }
  ReleaseAll();
  co_await NextFrame{};
}

ScriptPlayer::StepRoutine ScriptPlayer::Back() {
  input().backDown = true;
  co_await NextFrame{};
  input().backDown = false;
  co_await NextFrame{};
}

ScriptPlayer::StepRoutine ScriptPlayer::UntilScene(const ScriptStep& step) {
  const double start = real();
  while (world().scenes().activeScene().name != step.name) {
    if (real() - start + kTimeSlack >= step.seconds) {
      const auto& active = world().scenes().activeScene();
      Fail("scene " + QuotedName(step.name) + " did not become active within " +
           nlohmann::json(step.seconds).dump() +
           " s (active: " + (active.valid() ? QuotedName(active.name) : "none") + ")");
      co_return;
    }
    co_await NextFrame{};
  }
}

ScriptPlayer::StepRoutine ScriptPlayer::Fingers(const ScriptStep& step) {
  const double start = real();
  const engine::Vector2 screen = world().backend().ScreenSize();
  const engine::Vector2 centre = screen / 2;
  for (int i = 0; i < step.fingers; ++i) {
    const float offset = (static_cast<float>(i) - (step.fingers - 1) / 2.0f) * kFingerSpacing;
    Press(i, {std::clamp(centre.x + offset, 0.0f, screen.x), centre.y});
  }
  co_await NextFrame{};
  while (real() - start + kTimeSlack < step.seconds) co_await NextFrame{};
  ReleaseAll();
  co_await NextFrame{};
}

ScriptPlayer::StepRoutine ScriptPlayer::Background(const ScriptStep& step) {
  // Frames go on while the app is in the background, as they do for a minimised window; the
  // game learns of it through OnApplicationPause.
  const double start = real();
  world().SetApplicationPaused(true);
  co_await NextFrame{};
  while (real() - start + kTimeSlack < step.seconds) co_await NextFrame{};
  world().SetApplicationPaused(false);
}

bool ScriptPlayer::PointOf(const std::string& name, engine::Vector2& out) {
  engine::GameObject* object = world().Find(name);
  if (!object) {
    Fail("no active object named " + QuotedName(name));
    return false;
  }
  const auto point = ScreenPointOf(world(), *object);
  const engine::Vector2 screen = world().backend().ScreenSize();
  if (!point || point->x < 0 || point->y < 0 || point->x > screen.x || point->y > screen.y) {
    Fail(QuotedName(name) + " is not on the screen");
    return false;
  }
  out = *point;
  return true;
}

void ScriptPlayer::Press(int id, engine::Vector2 at) {
  engine::RawInput& in = input();
  in.pointer = at;
  for (auto& f : in.fingers)
    if (f.id == id) {
      f.position = at;
      return;
    }
  in.fingers.push_back({id, at});
  held_.push_back(id);
}

void ScriptPlayer::Release(int id) {
  std::erase_if(input().fingers, [id](const engine::RawFinger& f) { return f.id == id; });
  std::erase(held_, id);
}

void ScriptPlayer::ReleaseAll() {
  std::erase_if(input().fingers, [this](const engine::RawFinger& f) {
    return std::find(held_.begin(), held_.end(), f.id) != held_.end();
  });
  held_.clear();
  input().backDown = false;
}

}  // namespace backend
