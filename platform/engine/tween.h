// Tweens: a property of an object (position, scale, rotation, alpha, or any float through a
// function) driven from a start to a target value over game time, with a delay, an ease and
// a loop type. The Tweens service advances every tween once a frame (frame step 8) and runs
// completion callbacks there. Tweens run on inactive objects too; a tween whose object is
// destroyed is dropped without callbacks.
//
// Game code starts a tween with named options and keeps the handle if it needs one:
//   world().tweens().MoveLocalX(gameObject(), 2.5f,
//       {.duration = 0.4f, .ease = Ease::EaseOutBack, .onComplete = "ShowNextStep"});
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
class Tweens;

// Ease curves: f(0) = 0 and f(1) = 1, except Punch, which swings about the start and comes
// back to it (f(1) = 0): a punched move ends where it began, having swung towards the target.
enum class Ease : std::uint8_t {
  Linear,
  EaseInQuad,
  EaseOutQuad,
  EaseInOutQuad,
  EaseInCubic,
  EaseOutCubic,
  EaseInOutCubic,
  EaseInQuart,
  EaseOutQuart,
  EaseInOutQuart,
  EaseInQuint,
  EaseOutQuint,
  EaseInOutQuint,
  EaseInSine,
  EaseOutSine,
  EaseInOutSine,
  EaseInExpo,
  EaseOutExpo,
  EaseInOutExpo,
  EaseInCirc,
  EaseOutCirc,
  EaseInOutCirc,
  EaseInBack,
  EaseOutBack,
  EaseInOutBack,
  EaseInElastic,
  EaseOutElastic,
  EaseInOutElastic,
  EaseInBounce,
  EaseOutBounce,
  EaseInOutBounce,
  Spring,
  Punch,
};

// The eased fraction at time fraction `t`; t is clamped to [0, 1] and both ends are exact.
float EvaluateEase(Ease ease, float t);

// None plays once. Loop plays from the start again each time; PingPong plays forward, then
// backward, and so on. A shake treats PingPong as Loop.
enum class LoopType : std::uint8_t { None, Loop, PingPong };

// Scene-file names: lower camel case of the enumerator ("linear", "easeInOutBounce",
// "spring", "punch"; "none", "loop", "pingPong").
template <>
struct EnumNames<Ease> {
  static constexpr std::array<std::pair<std::string_view, Ease>, 33> values{{
      {"linear", Ease::Linear},
      {"easeInQuad", Ease::EaseInQuad},
      {"easeOutQuad", Ease::EaseOutQuad},
      {"easeInOutQuad", Ease::EaseInOutQuad},
      {"easeInCubic", Ease::EaseInCubic},
      {"easeOutCubic", Ease::EaseOutCubic},
      {"easeInOutCubic", Ease::EaseInOutCubic},
      {"easeInQuart", Ease::EaseInQuart},
      {"easeOutQuart", Ease::EaseOutQuart},
      {"easeInOutQuart", Ease::EaseInOutQuart},
      {"easeInQuint", Ease::EaseInQuint},
      {"easeOutQuint", Ease::EaseOutQuint},
      {"easeInOutQuint", Ease::EaseInOutQuint},
      {"easeInSine", Ease::EaseInSine},
      {"easeOutSine", Ease::EaseOutSine},
      {"easeInOutSine", Ease::EaseInOutSine},
      {"easeInExpo", Ease::EaseInExpo},
      {"easeOutExpo", Ease::EaseOutExpo},
      {"easeInOutExpo", Ease::EaseInOutExpo},
      {"easeInCirc", Ease::EaseInCirc},
      {"easeOutCirc", Ease::EaseOutCirc},
      {"easeInOutCirc", Ease::EaseInOutCirc},
      {"easeInBack", Ease::EaseInBack},
      {"easeOutBack", Ease::EaseOutBack},
      {"easeInOutBack", Ease::EaseInOutBack},
      {"easeInElastic", Ease::EaseInElastic},
      {"easeOutElastic", Ease::EaseOutElastic},
      {"easeInOutElastic", Ease::EaseInOutElastic},
      {"easeInBounce", Ease::EaseInBounce},
      {"easeOutBounce", Ease::EaseOutBounce},
      {"easeInOutBounce", Ease::EaseInOutBounce},
      {"spring", Ease::Spring},
      {"punch", Ease::Punch},
  }};
};

template <>
struct EnumNames<LoopType> {
  static constexpr std::array<std::pair<std::string_view, LoopType>, 3> values{{
      {"none", LoopType::None},
      {"loop", LoopType::Loop},
      {"pingPong", LoopType::PingPong},
  }};
};

// How a tween plays and what it calls when it completes. Meant for designated initializers.
struct TweenOptions {
  float duration = 1;  // seconds per play; 0 applies the end value at once
  float delay = 0;     // seconds before the start values are taken and the tween moves
  Ease ease = Ease::Linear;
  LoopType loop = LoopType::None;
  // Plays in all for Loop and PingPong (each leg of a ping-pong is a play); -1 forever.
  // Ignored for None, which plays once.
  int loops = -1;
  bool ignoreTimeScale = false;  // advance by unscaled time (keeps moving at time scale 0)
  bool includeChildren = true;   // alpha: also fade the object's descendants

  // On completion the operation `onComplete` is sent as a message to `onCompleteTarget`
  // (the tweened object when unset), with `onCompleteArg`; then `onCompleteCallback` runs.
  // A tween that never completes (stopped, looping forever, object destroyed) calls neither.
  std::string onComplete;
  Ref<GameObject> onCompleteTarget;
  Value onCompleteArg;
  std::function<void()> onCompleteCallback;
};

// One running tween, by id. Reads not live once the tween has completed or been stopped, or
// its object is gone; its operations then do nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  bool live() const;
  explicit operator bool() const { return live(); }
  bool paused() const;
  // A paused tween keeps its progress (and the rest of its delay) until resumed.
  void Pause();
  void Resume();
  // Ends the tween where it is, without completion callbacks; a shake puts the rotation back.
  void Stop();

 private:
  friend class Tweens;
  TweenHandle(Tweens& tweens, std::shared_ptr<LifeToken> life, std::uint64_t id)
      : tweens_(&tweens), life_(std::move(life)), id_(id) {}
  Tweens* service() const { return life_ && life_->alive ? tweens_ : nullptr; }
  Tweens* tweens_ = nullptr;
  std::shared_ptr<LifeToken> life_;  // the service's, so a handle outliving it is harmless
  std::uint64_t id_ = 0;
};

class Tweens {
 public:
  explicit Tweens(World& world);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Local position: one coordinate (the other two stay whatever they are each frame), or all.
  TweenHandle MoveLocalX(GameObject& object, float x, TweenOptions options = {});
  TweenHandle MoveLocalY(GameObject& object, float y, TweenOptions options = {});
  TweenHandle MoveLocalZ(GameObject& object, float z, TweenOptions options = {});
  TweenHandle MoveLocal(GameObject& object, Vector3 position, TweenOptions options = {});
  // World position, through the parents.
  TweenHandle Move(GameObject& object, Vector3 worldPosition, TweenOptions options = {});
  TweenHandle ScaleTo(GameObject& object, Vector3 scale, TweenOptions options = {});
  // The object takes `scale` at once and tweens back to the scale it has now.
  TweenHandle ScaleFrom(GameObject& object, Vector3 scale, TweenOptions options = {});
  // Local Euler angles, each axis straight from its start to its target (no wrapping).
  TweenHandle RotateTo(GameObject& object, Vector3 eulerAngles, TweenOptions options = {});
  // Random offsets of up to `amount` degrees per axis around the start rotation, decaying
  // to nothing by the end of each play, when the start rotation is restored exactly.
  TweenHandle ShakeRotation(GameObject& object, Vector3 amount, TweenOptions options = {});
  // The alpha of the object's sprite renderers and UI graphics (and its descendants' unless
  // options.includeChildren is false), each from its own start alpha to `alpha`. The elements
  // are the ones present when the tween starts.
  TweenHandle FadeAlpha(GameObject& object, float alpha, TweenOptions options = {});
  // Calls `onValue` every frame with the value from `from` to `to`. The tween belongs to
  // `owner`: it pauses, resumes and stops with it and is dropped when `owner` is destroyed.
  TweenHandle ValueTo(GameObject& owner, float from, float to, std::function<void(float)> onValue,
                      TweenOptions options = {});

  // Every tween of the object (waiting in its delay or moving).
  void Pause(GameObject& object);
  void Resume(GameObject& object);
  void Stop(GameObject& object);
  // Takes the object off the tweens that move its local position (a slide; a ping-pong or
  // looping move is not one), ending them where they are without callbacks, and gives the
  // local position they were taking it to. False, and nothing stopped, when none moved it. A
  // finger that takes a sliding thing uses it: the slide ends under the finger, and its end is
  // where the thing goes on to when it is let go.
  bool TakeOffSlide(GameObject& object, Vector3& localEnd);
  // Counts paused tweens too, and a tween whose completion callbacks are still to run.
  bool IsTweening(const GameObject& object) const { return Count(object) > 0; }
  int Count(const GameObject& object) const;
  // Tweens of every object.
  std::size_t size() const;
  // No tween at all, not even a finished one still to be dropped: Advance has nothing to do.
  bool idle() const { return tweens_.empty(); }

  // Frame step 8: advances every tween by its frame time (`scaled`, or `unscaled` for a
  // tween that ignores the time scale) and runs completion callbacks. Tweens started during
  // frame `frame` move from the next frame on.
  void Advance(double scaled, double unscaled, std::uint64_t frame);

 private:
  friend class TweenHandle;
  enum class Op : std::uint8_t {
    MoveX,
    MoveY,
    MoveZ,
    MoveLocal,
    Move,
    Scale,
    Rotate,
    Shake,
    Alpha,
    Number
  };
  struct AlphaTarget {
    Ref<Component> owner;
    float* alpha;  // into the owner's colour, valid while the owner is live
    float start;
  };
  struct Tween {
    std::uint64_t id = 0;
    Op op = Op::Number;
    Ref<GameObject> object;
    TweenOptions options;
    std::function<void(float)> onValue;
    Vector3 from, to;
    std::vector<AlphaTarget> alphas;
    double delayLeft = 0;
    double elapsed = 0;  // within the current play
    int playsLeft = 1;   // -1: forever
    std::uint64_t createdFrame = 0;
    bool started = false;    // start values taken
    bool fromFixed = false;  // scale-from: the start value is given, not taken
    bool reversed = false;   // ping-pong leg from the target back to the start
    bool paused = false;
    bool completing = false;  // ended; callbacks run in the next Advance
    bool dead = false;        // stopped, completed or dropped; erased after Advance
  };

  TweenHandle Add(GameObject& object, Op op, Vector3 from, Vector3 to, TweenOptions options,
                  std::function<void(float)> onValue = {}, bool fromFixed = false);
  Tween* Find(std::uint64_t id);
  const Tween* Find(std::uint64_t id) const;
  void StopTween(Tween& tween);
  void Begin(Tween& tween);
  void CollectAlphas(Tween& tween, GameObject& object);
  // Applies the tween at `fraction` of the current play; false when a callback dropped it.
  bool Apply(std::size_t index, float fraction);
  void Step(std::size_t index, double dt);
  void Finish(std::size_t index);
  void Complete(std::size_t index);
  void Compact();

  World& world_;
  std::shared_ptr<LifeToken> life_;
  std::vector<Tween> tweens_;
  std::uint64_t nextId_ = 1;
  bool advancing_ = false;
};

// Tweens are started from code only; there is no tween component for scene files.
void RegisterTweenTypes(Registry& registry);

}  // namespace engine
