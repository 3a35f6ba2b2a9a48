// Animators: reading states from scene fields and controller files, sampling key frames,
// firing events once per pass, and the service that advances them on game time.
#include "platform/engine/animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace engine {

namespace {

using nlohmann::json;

// Frame times are single floats; a state played to within this of its end is at its end.
constexpr double kTimeSlack = 1e-6;
// A looping state far shorter than a frame would fire its events without end.
constexpr int kMaxPassesPerFrame = 1000;
// With eight starts used up, the state begun last keeps fresh_ set, so the next frame's Advance
// poses it and fires its opening events.
constexpr int kMaxStartsPerStep = 8;

// Default stream formatting keeps messages short: six significant digits, so a float 0.1 prints as
// 0.1 rather than with trailing zeros.
std::string Seconds(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Refuses a misspelt member instead of silently ignoring it. Callers have already checked that `j`
// is an object.
void OnlyMembers(const json& j, std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, value] : j.items())
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      throw FieldError("unknown member " + Quoted(key));
}

float ReadTime(const json& j, float length) {
  if (!j.is_number()) throw FieldError("\"time\" is a number of seconds");
  const double t = j.get<double>();
  if (!std::isfinite(t) || t < 0) throw FieldError("time cannot be negative");
  if (t > length + kTimeSlack)
    throw FieldError("time " + Seconds(t) + " is beyond the state's length " + Seconds(length));
  return static_cast<float>(std::min<double>(t, length));
}

// `readValue` turns one JSON value into a T and may throw FieldError; the catch below puts the
// key's index in front of the message. Each caller adds its own prefix in turn, giving text such
// as: entry 0: state "Open": position: key 2: keys must be in time order.
template <class T, class ReadValue>
std::vector<AnimatorState::Key<T>> ReadKeys(const json& j, float length, ReadValue readValue) {
  if (!j.is_array()) throw FieldError("expected a list of {\"time\": SECONDS, \"value\": VALUE}");
  std::vector<AnimatorState::Key<T>> keys;
  keys.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      const json& k = j[i];
      if (!k.is_object() || !k.contains("time") || !k.contains("value"))
        throw FieldError("expected {\"time\": SECONDS, \"value\": VALUE}");
      OnlyMembers(k, {"time", "value"});
      const float t = ReadTime(k["time"], length);
      // Sampling uses binary search and needs sorted times. Equal times are allowed and make a
      // jump: with keys A at 0, B at 1 and C at 1, the value approaches B and is C from time 1 on.
      if (!keys.empty() && t < keys.back().time) throw FieldError("keys must be in time order");
      keys.push_back({t, readValue(k["value"])});
    } catch (const FieldError& e) {
      throw FieldError("key " + std::to_string(i) + ": " + e.what());
    }
  }
  return keys;
}

// `childPaths` is shared by all states of one list: each path keyed by any of them appears there
// once, and tracks refer to it by index.
AnimatorState ReadState(const json& j, LoadContext& ctx, std::vector<std::string>& childPaths) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() ||
      j["name"].get<std::string>().empty())
    throw FieldError("expected a state {\"name\": NAME, \"length\": SECONDS, ...}");
  AnimatorState s;
  s.name = j["name"].get<std::string>();
  // From here on the state's name leads every message.
  try {
    OnlyMembers(j, {"name", "length", "loop", "position", "rotation", "scale", "sprite", "active",
                    "events"});
    // The length must be read before any track or event, because ReadTime checks their times
    // against it.
    if (j.contains("length")) {
      FieldCodec<float>::Read(j["length"], s.length, ctx);
      if (s.length < 0) throw FieldError("length cannot be negative");
    }
    if (j.contains("loop")) FieldCodec<bool>::Read(j["loop"], s.loop, ctx);
    // Step wraps a looping state by subtracting its length. With a length of 0 that would make no
    // progress, and the fmod after it would give NaN.
    if (s.loop && s.length <= 0) throw FieldError("a looping state needs a length above 0");

    // An absent member leaves the track empty, and an empty track means that Pose does not touch
    // the property at all.
    auto vectors = [&](const char* key, std::vector<AnimatorState::Key<Vector3>>& out) {
      if (!j.contains(key)) return;
      try {
        out = ReadKeys<Vector3>(j[key], s.length, [&](const json& v) {
          Vector3 value;
          FieldCodec<Vector3>::Read(v, value, ctx);
          return value;
        });
      } catch (const FieldError& e) {
        throw FieldError(std::string(key) + ": " + e.what());
      }
    };
    vectors("position", s.position);
    vectors("rotation", s.rotation);
    vectors("scale", s.scale);

    if (j.contains("sprite")) {
      try {
        s.sprite = ReadKeys<const Sprite*>(j["sprite"], s.length, [&](const json& v) {
          const Sprite* value = nullptr;
          FieldCodec<const Sprite*>::Read(v, value, ctx);
          return value;
        });
      } catch (const FieldError& e) {
        throw FieldError(std::string("sprite: ") + e.what());
      }
    }

    if (j.contains("active")) {
      const json& active = j["active"];
      if (!active.is_object())
        throw FieldError(
            "active: expected {\"child/path\": [{\"time\": SECONDS, \"value\": BOOL}]}");
      // A json object iterates in key order, so the tracks are stored, and later applied, sorted
      // by path rather than as written: "Door" comes before "Door/Glow".
      for (const auto& [path, keys] : active.items()) {
        try {
          if (path.empty()) throw FieldError("a child path cannot be empty");
          AnimatorState::ChildTrack track;
          auto it = std::find(childPaths.begin(), childPaths.end(), path);
          // For a new path `it` is the end, so the slot is the index the path is about to get:
          // with one path known, the next gets slot 1. It is worked out before push_back, which
          // may invalidate `it`.
          track.slot = static_cast<std::size_t>(it - childPaths.begin());
          if (it == childPaths.end()) childPaths.push_back(path);
          track.keys = ReadKeys<bool>(keys, s.length, [&](const json& v) {
            bool value = false;
            FieldCodec<bool>::Read(v, value, ctx);
            return value;
          });
          s.active.push_back(std::move(track));
        } catch (const FieldError& e) {
          throw FieldError("active " + Quoted(path) + ": " + e.what());
        }
      }
    }

    if (j.contains("events")) {
      const json& events = j["events"];
      if (!events.is_array()) throw FieldError("events: expected a list");
      for (std::size_t i = 0; i < events.size(); ++i) {
        try {
          const json& e = events[i];
          if (!e.is_object() || !e.contains("time") || !e.contains("op") || !e["op"].is_string() ||
              e["op"].get<std::string>().empty())
            throw FieldError("expected {\"time\": SECONDS, \"op\": NAME, \"arg\": VALUE}");
          OnlyMembers(e, {"time", "op", "arg"});
          // An event without "arg" carries an empty Value. A time equal to the length is valid,
          // and such an event fires as the state reaches its end.
          s.events.push_back({ReadTime(e["time"], s.length), e["op"].get<std::string>(),
                              e.contains("arg") ? ValueFromJson(e["arg"]) : Value{}});
        } catch (const FieldError& err) {
          throw FieldError("event " + std::to_string(i) + ": " + err.what());
        }
      }
      // Events at the same time fire in the order they are written.
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const auto& a, const auto& b) { return a.time < b.time; });
    }
  } catch (const FieldError& e) {
    throw FieldError("state " + Quoted(s.name) + ": " + e.what());
  }
  return s;
}

// Names must be unique because states are looked up by name and FindState stops at the first
// match, so a second one could not be reached.
std::vector<AnimatorState> ReadStateList(const json& j, LoadContext& ctx,
                                         std::vector<std::string>& childPaths) {
  if (!j.is_array()) throw FieldError("expected a list of states");
  if (j.empty()) throw FieldError("expected at least one state");
  std::vector<AnimatorState> states;
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      states.push_back(ReadState(j[i], ctx, childPaths));
    } catch (const FieldError& e) {
      throw FieldError("entry " + std::to_string(i) + ": " + e.what());
    }
    if (!names.insert(states.back().name).second)
      throw FieldError("entry " + std::to_string(i) + ": two states are named " +
                       Quoted(states.back().name));
  }
  return states;
}

// A child by path ("Door/Glow"), through direct children at each step, whatever their state.
GameObject* FindPath(const GameObject& from, std::string_view path) {
  const GameObject* parent = &from;
  GameObject* at = nullptr;
  while (!path.empty()) {
    // Without a slash, substr(0, npos) takes the whole rest, which ends the walk. "Door/Glow"
    // looks up Door, then Glow inside it; "Door/" ends at Door, and an empty path gives null.
    const auto slash = path.find('/');
    at = parent->FindChild(path.substr(0, slash));
    if (!at) return nullptr;
    parent = at;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at;
}

// The first key strictly later than `t`. A key exactly at `t` therefore counts as reached, and
// among keys with equal times the last one wins.
template <class T>
auto After(const std::vector<AnimatorState::Key<T>>& keys, double t) {
  return std::upper_bound(keys.begin(), keys.end(), t,
                          [](double v, const AnimatorState::Key<T>& k) { return v < k.time; });
}

Vector3 SampleLinear(const std::vector<AnimatorState::Key<Vector3>>& keys, double t) {
  const auto it = After(keys, t);
  if (it == keys.begin()) return keys.front().value;
  if (it == keys.end()) return keys.back().value;
  const auto& a = *(it - 1);
  const auto& b = *it;
  return math::Lerp(a.value, b.value, static_cast<float>((t - a.time) / (b.time - a.time)));
}

// No blending, for values such as sprites and flags: a key's value holds until the next key's
// time, and the first one also covers the time before it.
template <class T>
T SampleStep(const std::vector<AnimatorState::Key<T>>& keys, double t) {
  const auto it = After(keys, t);
  return it == keys.begin() ? keys.front().value : (it - 1)->value;
}

}  // namespace

// ---- scene fields ----

void FieldCodec<AnimatorField>::Read(const nlohmann::json& j, AnimatorField& out,
                                     LoadContext& ctx) {
  (out.owner->*out.read)(j, ctx);
}

// Each proxy pairs this object with the method that reads one scene field, so
// FieldCodec<AnimatorField> can run that method instead of filling in a plain value.
Animator::Animator()
    : statesField_{this, &Animator::ReadStates},
      controllerField_{this, &Animator::ReadController},
      defaultField_{this, &Animator::ReadDefaultState} {}

// States and paths are replaced together because the tracks' slots index into `childPaths`. The
// current index belonged to the old list, so no state is playing afterwards.
void Animator::SetStates(std::vector<AnimatorState> states, std::vector<std::string> childPaths) {
  states_ = std::move(states);
  childPaths_ = std::move(childPaths);
  current_ = -1;
}

// The list is read completely before anything is stored, so a bad entry leaves the present states
// alone. The controller's default is dropped because it named a state of the list being replaced.
void Animator::ReadStates(const nlohmann::json& j, LoadContext& ctx) {
  std::vector<std::string> paths;
  auto states = ReadStateList(j, ctx, paths);
  SetStates(std::move(states), std::move(paths));
  controllerDefault_.clear();
  CheckDefaultState();
}

// A controller is a JSON document holding the same state list as the "states" field, fetched
// through the prefab loader. Both fields end in SetStates, so whichever is read last supplies the
// states.
void Animator::ReadController(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_string()) throw FieldError("expected a resource path");
  const auto path = j.get<std::string>();
  std::string error;
  const Prefab* file = ctx.resources().LoadPrefab(path, &error);
  if (!file) throw FieldError(error);
  try {
    const json& doc = file->document;
    if (!doc.is_object() || !doc.contains("states"))
      throw FieldError("expected {\"states\": [...], \"defaultState\": NAME}");
    OnlyMembers(doc, {"states", "defaultState"});
    std::vector<std::string> paths;
    std::vector<AnimatorState> states;
    try {
      states = ReadStateList(doc["states"], ctx, paths);
    } catch (const FieldError& e) {
      throw FieldError(std::string("states: ") + e.what());
    }
    std::string fileDefault;
    if (doc.contains("defaultState")) {
      FieldCodec<std::string>::Read(doc["defaultState"], fileDefault, ctx);
      // The file's default must name one of the file's own states, and this is checked before
      // SetStates replaces anything.
      if (std::none_of(states.begin(), states.end(),
                       [&](const AnimatorState& s) { return s.name == fileDefault; }))
        throw FieldError("defaultState: no state " + Quoted(fileDefault));
    }
    SetStates(std::move(states), std::move(paths));
    controllerDefault_ = std::move(fileDefault);
  } catch (const FieldError& e) {
    throw FieldError("controller " + Quoted(path) + ": " + e.what());
  }
  // This stands outside the try block because it checks the scene's own default state; a mismatch
  // is not reported as an error inside the controller file.
  CheckDefaultState();
}

void Animator::ReadDefaultState(const nlohmann::json& j, LoadContext& ctx) {
  std::string name;
  FieldCodec<std::string>::Read(j, name, ctx);
  if (name.empty()) throw FieldError("the default state needs a name");
  defaultState_ = std::move(name);
  CheckDefaultState();
}

// Called after each of the three fields is read, since the default may come before or after the
// states. While either is still unknown it passes, and the later read makes the real check.
void Animator::CheckDefaultState() const {
  if (!states_.empty() && !defaultState_.empty() && !FindState(defaultState_))
    throw FieldError("the default state " + Quoted(defaultState_) + " is not one of the states");
}

// ---- queries ----

const AnimatorState* Animator::FindState(std::string_view name) const {
  // The pointer goes into states_, so callers can subtract states_.data() to get the index; it
  // holds only until SetStates replaces the list.
  for (const auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

// The scene's own field wins over the controller's default, and the first state is the last
// resort. The static empty string gives the returned reference something to refer to when there
// are no states.
const std::string& Animator::defaultState() const {
  static const std::string kNone;
  if (!defaultState_.empty()) return defaultState_;
  if (!controllerDefault_.empty()) return controllerDefault_;
  return states_.empty() ? kNone : states_.front().name;
}

const std::string& Animator::currentState() const {
  static const std::string kNone;
  return current_ < 0 ? kNone : states_[static_cast<std::size_t>(current_)].name;
}

// Whole passes plus the fraction of the present one: a 2 s loop that has wrapped 3 times and
// stands at 0.5 s gives 3.25. A state without length counts as finished, at 1.
float Animator::normalizedTime() const {
  if (current_ < 0) return 0;
  const auto& s = states_[static_cast<std::size_t>(current_)];
  if (s.length <= 0) return 1;
  return static_cast<float>(passes_ + time_ / s.length);
}

// Gathers every problem instead of throwing at the first. An event passes when at least one live
// component has the operation and accepts the argument; a misfit on another component is then not
// reported.
void Animator::CheckSetup(std::vector<std::string>& problems) const {
  if (states_.empty()) {
    problems.push_back("no states: give \"states\" or a \"controller\"");
    return;
  }
  const GameObject& object = gameObject();
  bool keysSprite = false;
  for (const auto& s : states_) {
    keysSprite = keysSprite || !s.sprite.empty();
    for (const auto& e : s.events) {
      const std::string where =
          "state " + Quoted(s.name) + ", event " + Quoted(e.op) + " at " + Seconds(e.time) + " s";
      bool found = false;
      std::string argProblem;
      for (const auto& c : object.components()) {
        const OpInfo* op = c->alive() && c->type() ? c->type()->FindOp(e.op) : nullptr;
        if (!op) continue;
        try {
          ConvertArg(e.arg, op->arg);
          found = true;
        } catch (const std::invalid_argument& err) {
          argProblem = e.op + " of " + c->type()->name + " " + err.what();
        }
      }
      if (!found)
        problems.push_back(where + ": " +
                           (argProblem.empty() ? "no component of this object has this operation"
                                               : "the argument does not fit: " + argProblem));
    }
  }
  if (keysSprite && !object.GetComponent<SpriteRenderer>() && !object.GetComponent<Image>())
    problems.push_back("a state keys the sprite, but the object has no SpriteRenderer or Image");
  for (const auto& path : childPaths_)
    if (!FindPath(object, path))
      problems.push_back("a state keys the child " + Quoted(path) +
                         ", which the object does not have");
}

// ---- playback ----

void Animator::Awake() {
  // Collects what Rebind needs to undo playback. The flags note which properties at least one
  // state keys, so Rebind leaves the others as the game set them.
  Bound b;
  b.done = true;
  for (const auto& s : states_) {
    b.position = b.position || !s.position.empty();
    b.rotation = b.rotation || !s.rotation.empty();
    b.scale = b.scale || !s.scale.empty();
    b.sprite = b.sprite || !s.sprite.empty();
  }
  const Transform& t = transform();
  // These values have to be read before any state poses the object, or Rebind would return to an
  // animated pose.
  b.position0 = t.localPosition;
  b.rotation0 = t.localEulerAngles;
  b.scale0 = t.localScale;
  b.spriteRenderer = Ref<SpriteRenderer>(gameObject().GetComponent<SpriteRenderer>());
  b.image = Ref<Image>(gameObject().GetComponent<Image>());
  if (auto* r = b.spriteRenderer.get())
    b.sprite0 = r->sprite;
  else if (auto* image = b.image.get())
    b.sprite0 = image->sprite;
  for (const auto& path : childPaths_) {
    // A missing child still gets an entry, a null one, so that positions in `children` and
    // `active0` keep matching the tracks' slots.
    GameObject* child = FindPath(gameObject(), path);
    b.children.emplace_back(child);
    b.active0.push_back(child && child->activeSelf());
  }
  bound_ = std::move(b);

  std::vector<std::string> problems;
  CheckSetup(problems);
  // Problems are only logged. Playback goes on, skipping missing children and renderers.
  for (const auto& p : problems)
    world().log().Error("animator on '" + gameObject().name() + "': " + p);

  // A state chosen before the object was first active wins over the default one.
  if (current_ >= 0) return;
  if (const AnimatorState* s = FindState(defaultState()))
    Begin(static_cast<int>(s - states_.data()), 0);
}

// Only records the start, `time` in seconds; the pose and the opening events come with the next
// Step, through fresh_. The new serial tells a Pose, Fire or Advance under way that its state has
// been replaced.
void Animator::Begin(int state, double time) {
  const auto& s = states_[static_cast<std::size_t>(state)];
  current_ = state;
  time_ = time;
  passes_ = 0;
  // A one-shot state begun at its end, or one of length 0, does not run: it is posed once, fires
  // the events at that time and then holds.
  running_ = s.loop || time < s.length - kTimeSlack;
  fresh_ = true;
  startFrame_ = world().time().frameCount();
  ++serial_;
}

// An unknown name leaves the current state playing. Naming the current state starts it again.
void Animator::Play(std::string_view state, float normalizedTime) {
  const AnimatorState* s = FindState(state);
  if (!s) {
    world().log().Error("animator on '" + gameObject().name() + "': no state " + Quoted(state));
    return;
  }
  double at = std::isfinite(normalizedTime) ? normalizedTime : 0.0;
  // A loop keeps only the fraction, so 1.25 becomes 0.25 and -0.25 becomes 0.75; a one-shot state
  // is clamped, so 1.25 becomes 1.
  at = s->loop ? at - std::floor(at) : math::Clamp01(static_cast<float>(at));
  Begin(static_cast<int>(s - states_.data()), at * s->length);
}

// Before Awake there is nothing recorded to restore, and only the default state is chosen.
void Animator::Rebind() {
  if (bound_.done) {
    // Taking a new serial first makes any Pose or Fire that led here stop, and lets the loop below
    // notice a state started meanwhile.
    const auto serial = ++serial_;
    Transform& t = transform();
    if (bound_.position) t.localPosition = bound_.position0;
    if (bound_.rotation) t.localEulerAngles = bound_.rotation0;
    if (bound_.scale) t.localScale = bound_.scale0;
    if (bound_.sprite) {
      if (auto* r = bound_.spriteRenderer.get())
        r->sprite = bound_.sprite0;
      else if (auto* image = bound_.image.get())
        image->sprite = bound_.sprite0;
    }
    for (std::size_t i = 0; i < bound_.children.size(); ++i) {
      if (auto* child = bound_.children[i].get()) child->SetActive(bound_.active0[i]);
      // SetActive can run game code that destroys this animator or starts a state. That newer
      // choice stands, and the default state is not begun over it.
      if (!alive() || serial_ != serial) return;
    }
  }
  if (const AnimatorState* s = FindState(defaultState()))
    Begin(static_cast<int>(s - states_.data()), 0);
  else
    current_ = -1;
}

// Writes the keyed properties for `time`. False means that switching a child ended or replaced
// this state, and the caller must stop using it.
bool Animator::Pose(const AnimatorState& s, double time) {
  Transform& t = transform();
  if (!s.position.empty()) t.localPosition = SampleLinear(s.position, time);
  if (!s.rotation.empty()) t.localEulerAngles = SampleLinear(s.rotation, time);
  if (!s.scale.empty()) t.localScale = SampleLinear(s.scale, time);
  if (!s.sprite.empty()) {
    const Sprite* sprite = SampleStep(s.sprite, time);
    if (auto* r = bound_.spriteRenderer.get())
      r->sprite = sprite;
    else if (auto* image = bound_.image.get())
      image->sprite = sprite;
  }
  const auto serial = serial_;
  for (const auto& track : s.active) {
    GameObject* child =
        track.slot < bound_.children.size() ? bound_.children[track.slot].get() : nullptr;
    if (!child) continue;
    const bool on = SampleStep(track.keys, time);
    // Only a real change calls SetActive, so an unchanged child is not switched again every frame.
    if (child->activeSelf() == on) continue;
    child->SetActive(on);
    if (!alive() || serial_ != serial || !isActiveAndEnabled()) return false;
  }
  return true;
}

// Fires the events in (from, to], or [from, to] with `includeFrom`. Leaving out `from` keeps an
// event from firing twice: at 0.1 s it fires in the step from 0 to 0.1, not in the one from 0.1 to
// 0.2. The early break relies on the events being sorted by time. False means that a receiver
// ended or replaced the state.
bool Animator::Fire(const AnimatorState& s, double from, double to, bool includeFrom) {
  const auto serial = serial_;
  for (const auto& e : s.events) {
    if (e.time > to) break;
    if (includeFrom ? e.time < from : e.time <= from) continue;
    gameObject().SendMessage(e.op, e.arg);
    if (!alive() || serial_ != serial || !isActiveAndEnabled()) return false;
  }
  return true;
}

void Animator::Advance(double dt, std::uint64_t frame) {
  // An event may start another state (or rebind); that start shows in this same step. A few
  // starts at most, so states that start each other at their beginning cannot spin.
  for (int starts = 0; starts < kMaxStartsPerStep && current_ >= 0; ++starts) {
    const auto serial = serial_;
    Step(dt, frame);
    // Goes round again only if Step led to a new Begin: the serial has changed and the new state
    // has not been shown yet.
    if (!alive() || !isActiveAndEnabled() || serial_ == serial || !fresh_) return;
  }
}

void Animator::Step(double dt, std::uint64_t frame) {
  const AnimatorState& s = states_[static_cast<std::size_t>(current_)];
  if (fresh_) {
    // Cleared before Pose and Fire, since either may begin another state, whose own fresh_ must
    // survive for Advance to see.
    fresh_ = false;
    if (!Pose(s, time_) || !Fire(s, time_, time_, true)) return;
    // A state begun in this frame shows its starting pose now and starts moving in the next frame,
    // so it does not gain time that passed before it began.
    if (startFrame_ == frame) return;
  }
  if (!running_) return;
  const double step = dt * speed;
  // Written this way round to catch NaN too. A speed of zero or below holds the pose; states do
  // not play backwards.
  if (!(step > 0)) return;
  const double from = time_;

  if (!s.loop) {
    double to = from + step;
    if (to >= s.length - kTimeSlack) {
      // Landing exactly on the length gives the final pose and includes events placed there.
      // running_ and time_ are set before Pose and Fire, because those may begin another state and
      // a later write would spoil its values.
      to = s.length;
      running_ = false;
    }
    time_ = to;
    if (Pose(s, to)) Fire(s, from, to, false);
    return;
  }

  // A looping state may wrap (more than once, when it is shorter than the frame); the pose is
  // that of the final time, and the events of every pass passed fire in order.
  double end = from + step;
  // Example: length 0.5, from 0.4, step 1.2. `end` goes from 1.6 to 0.1 in 3 wraps. The events
  // fired are those in (0.4, 0.5], then two full passes of [0, 0.5], then [0, 0.1].
  int wraps = 0;
  while (end >= s.length - kTimeSlack && wraps < kMaxPassesPerFrame) {
    end -= s.length;
    ++wraps;
  }
  // Past the limit, the remaining time is folded into one pass without firing the events of the
  // passes skipped.
  if (wraps == kMaxPassesPerFrame) end = std::fmod(end, static_cast<double>(s.length));
  // The slack can wrap a time just short of the length, which leaves `end` a hair below 0.
  end = std::max(0.0, end);
  time_ = end;
  passes_ += wraps;
  if (!Pose(s, end)) return;
  if (wraps == 0) {
    Fire(s, from, end, false);
    return;
  }
  if (!Fire(s, from, s.length, false)) return;
  for (int k = 1; k < wraps; ++k)
    if (!Fire(s, 0, s.length, true)) return;
  Fire(s, 0, end, true);
}

void Animator::OnAttach() {
  world().animators().animators_.push_back(this);
}
void Animator::OnDetach() {
  world().animators().Remove(*this);
}

// May run in the middle of Animators::Advance, when an animator goes away during its own or
// another's step. With the cursor at 3, removing index 1 or 3 moves it to 2, so the loop's
// increment lands on the animator that followed, and none is skipped.
void Animators::Remove(Animator& animator) {
  const auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  const std::ptrdiff_t index = it - animators_.begin();
  animators_.erase(it);
  if (index < end_) --end_;
  if (index <= cursor_) --cursor_;
}

void Animators::Advance(float dt, std::uint64_t frame) {
  if (dt <= 0) return;
  // The end is fixed at the start, so animators attached during the pass wait for the next one.
  end_ = static_cast<std::ptrdiff_t>(animators_.size());
  for (cursor_ = 0; cursor_ < end_; ++cursor_) {
    // Fetched by index each time, because attaching may reallocate the list. `a` is not used after
    // its Advance, which may have destroyed it.
    Animator* a = animators_[static_cast<std::size_t>(cursor_)];
    if (a->isActiveAndEnabled()) a->Advance(dt, frame);
  }
  // Outside a pass these values make both adjustments in Remove do nothing.
  cursor_ = -1;
  end_ = 0;
}

// These names are what scene files and events use. Since events are sent to the animator's own
// object, an event with the operation "Play" can start the next state from within Fire.
void RegisterAnimatorTypes(Registry& registry) {
  registry.Add<Animator>("Animator")
      .Field("states", &Animator::statesField_)
      .Field("controller", &Animator::controllerField_)
      .Field("defaultState", &Animator::defaultField_)
      .Field("speed", &Animator::speed)
      .Op("Play", &Animator::PlayByName)
      .Op("Rebind", &Animator::Rebind);
}

}  // namespace engine
