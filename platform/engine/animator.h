// Animators: named states (an oven door opening, a customer hopping, a button pulsing) with
// a length, a loop flag, key frames of the object's transform, sprite and children's
// active state, and events that call operations by name on the object. The Animators
// service advances every animator in frame step 8 on game time, after tweens; events fire
// there.
//
// Scene fields: "states" (a list of states) or "controller" (a resource path whose file
// holds {"states": [...], "defaultState": NAME}), "defaultState" (default: the first state)
// and "speed". Whichever of "states" and "controller" is read last gives the states (a
// prefab's placement can replace them). A state:
//   {"name": "Open", "length": 0.5, "loop": false,
//    "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 1, 0]}],
//    "rotation": [...], "scale": [...],              (Euler degrees; linear between keys)
//    "sprite": [{"time": 0, "value": "OvenOpen"}],    (steps at each key)
//    "active": {"Door/Glow": [{"time": 0.2, "value": true}]},   (child path; steps)
//    "events": [{"time": 0.5, "op": "OnOpened", "arg": 1}]}
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class Registry;
class Animator;
class SpriteRenderer;
class Image;
struct Sprite;

// One named state. Keys of a track are in time order, within [0, length].
struct AnimatorState {
  template <class T>
  struct Key {
    float time;
    T value;
  };
  struct ChildTrack {
    std::size_t slot;  // index into the animator's child paths
    std::vector<Key<bool>> keys;
  };
  struct Event {
    float time;
    std::string op;
    Value arg;
  };

  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<Key<Vector3>> position, rotation, scale;
  std::vector<Key<const Sprite*>> sprite;
  std::vector<ChildTrack> active;
  std::vector<Event> events;
};

// A scene field that the animator reads itself, so that its states, controller and default
// state are checked against each other whichever the loader reads first.
struct AnimatorField {
  Animator* owner = nullptr;
  void (Animator::*read)(const nlohmann::json&, LoadContext&) = nullptr;
};

template <>
struct FieldCodec<AnimatorField> {
  static const char* Name() { return "animation"; }
  static void Read(const nlohmann::json& j, AnimatorField& out, LoadContext& ctx);
};

class Animator : public Component {
 public:
  Animator();

  float speed = 1;  // multiplies game time; 0 or less holds the state where it is

  // Starts a state from `normalizedTime` (0..1 of its length). Its start (the pose and the
  // events at the start time) comes in the next animation step, and time runs from the frame
  // after the one it was played in. Unknown names are logged and change nothing.
  void Play(std::string_view state, float normalizedTime = 0);
  // Puts back the values the animator found on the object when it was created (for every
  // property any state keys), then starts the default state from its beginning.
  void Rebind();

  // Empty when there are no states.
  const std::string& currentState() const;
  // Position in the current state over its length; for a looping state the whole part counts
  // the passes completed (1.25: a quarter into the second pass).
  float normalizedTime() const;
  // True while a state is running: looping, or not yet at its end.
  bool isPlaying() const { return current_ >= 0 && running_; }

  const std::vector<AnimatorState>& states() const { return states_; }
  const std::string& defaultState() const;
  const AnimatorState* FindState(std::string_view name) const;

  // The object is known here: targets are found, starting values recorded, and every problem
  // CheckSetup finds is logged. The default state then starts, unless a state was played
  // while the object was still inactive.
  void Awake() override;
  // Event operations that no component of the object has (or whose argument does not fit),
  // sprite keys without a SpriteRenderer or Image, child paths that do not exist.
  void CheckSetup(std::vector<std::string>& problems) const override;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  friend class Animators;
  friend void RegisterAnimatorTypes(Registry& registry);

  void PlayByName(std::string state) { Play(state); }
  void ReadStates(const nlohmann::json& j, LoadContext& ctx);
  void ReadController(const nlohmann::json& j, LoadContext& ctx);
  void ReadDefaultState(const nlohmann::json& j, LoadContext& ctx);
  void CheckDefaultState() const;  // throws FieldError
  void SetStates(std::vector<AnimatorState> states, std::vector<std::string> childPaths);

  void Begin(int state, double time);
  void Advance(double dt, std::uint64_t frame);
  void Step(double dt, std::uint64_t frame);
  // These return false when an event or a child's activation stopped the animator (it was
  // destroyed, or told to play something else): the rest of the pass is dropped.
  bool Pose(const AnimatorState& state, double time);
  bool Fire(const AnimatorState& state, double from, double to, bool includeFrom);

  AnimatorField statesField_;
  AnimatorField controllerField_;
  AnimatorField defaultField_;
  std::vector<AnimatorState> states_;
  std::vector<std::string> childPaths_;  // children keyed by any state
  std::string defaultState_;             // from the field
  std::string controllerDefault_;        // from the controller file

  // Playback.
  int current_ = -1;
  double time_ = 0;
  int passes_ = 0;
  bool running_ = false;
  bool fresh_ = false;  // started; its start pose and events are due
  std::uint64_t startFrame_ = 0;
  std::uint64_t serial_ = 0;  // changes with every Play and Rebind

  // What the animator writes to, and what it found there.
  struct Bound {
    bool done = false;
    bool position = false, rotation = false, scale = false, sprite = false;
    Vector3 position0, rotation0, scale0;
    Ref<SpriteRenderer> spriteRenderer;
    Ref<Image> image;
    const Sprite* sprite0 = nullptr;
    std::vector<Ref<GameObject>> children;
    std::vector<bool> active0;
  } bound_;
};

class Animators {
 public:
  // Frame step 8: enabled animators on active objects move on by the game frame time `dt`
  // times their speed, write their key frames and fire the events passed. Nothing moves, and
  // no event fires, while game time stands still. A disabled animator (or one on an inactive
  // object) holds where it is and goes on from there when enabled again.
  void Advance(float dt, std::uint64_t frame);
  const std::vector<Animator*>& all() const { return animators_; }

 private:
  friend class Animator;
  void Remove(Animator& animator);

  std::vector<Animator*> animators_;
  // The pass in progress: animators may be destroyed (or made) by events.
  std::ptrdiff_t cursor_ = -1;
  std::ptrdiff_t end_ = 0;
};

void RegisterAnimatorTypes(Registry& registry);

}  // namespace engine
