// The tween service: ease curves, tween records in one vector and their per-frame advance.
// Records are only appended during Advance (callbacks may start tweens) and erased after it,
// so indices stay valid while callbacks run.
#include "platform/engine/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace engine {

namespace {

// Frame times are sums of 1/60 s in float: a play that is due within this much has ended,
// so a 0.5 s tween ends on its 30th frame.
constexpr double kTimeEpsilon = 1e-5;
// Durations below this are none.
constexpr float kShortestDuration = 1e-6f;

constexpr double kPi = 3.14159265358979323846;

// Four parabolas of equal steepness, joined end to end. The first climbs to 1 at t = 1/d; each
// later one is shifted to its own lowest point (0.75, 0.9375, 0.984375) and touches 1 again where
// it hands over, so the rebounds get smaller. For t = 0.5 the second arc applies: t becomes about
// -0.045 and the result is about 0.766.
double BounceOut(double t) {
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

// The curves on (0, 1); the ends are handled by EvaluateEase.
double Curve(Ease ease, double t) {
  // The back curves run past their ends by an amount these factors set. The elastic factors set
  // the swing: one period is 0.3 of a play, or 0.225 for the in-out form.
  constexpr double back = 1.70158, backInOut = back * 1.525;
  constexpr double elastic = 2 * kPi / 3, elasticInOut = 2 * kPi / 4.5;
  // Time left in the play. The Out curves are mostly the In ones turned round through it, and the
  // second halves of the in-out curves use 2 * u: at t = 0.75 EaseInOutQuad gives 1 - 0.5 * 0.5 /
  // 2 = 0.875.
  const double u = 1 - t;
  const bool firstHalf = t < 0.5;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::EaseInQuad:
      return t * t;
    case Ease::EaseOutQuad:
      return 1 - u * u;
    case Ease::EaseInOutQuad:
      return firstHalf ? 2 * t * t : 1 - std::pow(2 * u, 2) / 2;
    case Ease::EaseInCubic:
      return t * t * t;
    case Ease::EaseOutCubic:
      return 1 - u * u * u;
    case Ease::EaseInOutCubic:
      return firstHalf ? 4 * t * t * t : 1 - std::pow(2 * u, 3) / 2;
    case Ease::EaseInQuart:
      return std::pow(t, 4);
    case Ease::EaseOutQuart:
      return 1 - std::pow(u, 4);
    case Ease::EaseInOutQuart:
      return firstHalf ? 8 * std::pow(t, 4) : 1 - std::pow(2 * u, 4) / 2;
    case Ease::EaseInQuint:
      return std::pow(t, 5);
    case Ease::EaseOutQuint:
      return 1 - std::pow(u, 5);
    case Ease::EaseInOutQuint:
      return firstHalf ? 16 * std::pow(t, 5) : 1 - std::pow(2 * u, 5) / 2;
    case Ease::EaseInSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::EaseOutSine:
      return std::sin(t * kPi / 2);
    case Ease::EaseInOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::EaseInExpo:
      // Tends to 2^-10, about 0.001, rather than 0 as t nears 0, which is one reason the ends are
      // not left to these formulas.
      return std::pow(2, 10 * t - 10);
    case Ease::EaseOutExpo:
      return 1 - std::pow(2, -10 * t);
    case Ease::EaseInOutExpo:
      return firstHalf ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::EaseInCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::EaseOutCirc:
      return std::sqrt(1 - u * u);
    case Ease::EaseInOutCirc:
      return firstHalf ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - 4 * u * u) + 1) / 2;
    case Ease::EaseInBack:
      return (back + 1) * t * t * t - back * t * t;
    case Ease::EaseOutBack:
      return 1 - (back + 1) * u * u * u + back * u * u;
    case Ease::EaseInOutBack:
      return firstHalf ? (4 * t * t * ((backInOut + 1) * 2 * t - backInOut)) / 2
                       : (4 * u * u * ((backInOut + 1) * (2 * t - 2) + backInOut) + 2) / 2;
    case Ease::EaseInElastic:
      return -std::pow(2, 10 * t - 10) * std::sin((10 * t - 10.75) * elastic);
    case Ease::EaseOutElastic:
      return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * elastic) + 1;
    case Ease::EaseInOutElastic:
      return firstHalf
                 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * elasticInOut)) / 2
                 : std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * elasticInOut) / 2 + 1;
    case Ease::EaseInBounce:
      return 1 - BounceOut(u);
    case Ease::EaseOutBounce:
      return BounceOut(t);
    case Ease::EaseInOutBounce:
      return firstHalf ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    case Ease::Spring:
      // Overshoots and settles: at t = 0.5 it is already about 1.05, and both the wobble and the
      // extra gain vanish as u reaches 0.
      return (std::sin(t * kPi * (0.2 + 2.5 * t * t * t)) * std::pow(u, 2.2) + t) * (1 + 1.2 * u);
    case Ease::Punch:
      // A dying swing about 0 rather than a way from 0 to 1, so the tweened value wobbles around
      // its start and comes back to it.
      return std::pow(2, -10 * t) * std::sin(t * 2 * kPi / 0.3);
  }
  return t;  // an out-of-range value read from outside: as linear
}

// Exact at both ends, so a finished tween sits exactly on its target.
float Mix(float from, float to, float e) {
  // In float, from + (to - from) need not give `to` exactly, hence the shortcut. Values of e below
  // 0 or above 1 are let through, since the back and elastic curves need to overshoot.
  if (e == 1) return to;
  if (e == 0) return from;
  return from + (to - from) * e;
}
Vector3 Mix(Vector3 from, Vector3 to, float e) {
  return {Mix(from.x, to.x, e), Mix(from.y, to.y, e), Mix(from.z, to.z, e)};
}

bool Finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Turns the fraction of a play into the fraction of the way to the target. The negated test also
// sends NaN to 0, and a finished Punch is 0 because it ends where it began.
float EvaluateEase(Ease ease, float t) {
  if (!(t > 0)) return 0;
  if (t >= 1) return ease == Ease::Punch ? 0.0f : 1.0f;
  return static_cast<float>(Curve(ease, t));
}

// Handles.

bool TweenHandle::live() const {
  // Find gives null for a finished or stopped record, so an old handle reads as not live, and its
  // other calls do nothing. A tween whose object has been destroyed is not live either, even
  // before Advance drops it.
  const Tweens* s = service();
  const auto* t = s ? s->Find(id_) : nullptr;
  return t && t->object.live();
}

bool TweenHandle::paused() const {
  const Tweens* s = service();
  const auto* t = s ? s->Find(id_) : nullptr;
  return t && t->paused;
}

// Only sets a flag that Advance tests: the delay and elapsed time stay as they are, and Resume
// carries on from the same point.
void TweenHandle::Pause() {
  if (Tweens* s = service())
    if (auto* t = s->Find(id_)) t->paused = true;
}

void TweenHandle::Resume() {
  if (Tweens* s = service())
    if (auto* t = s->Find(id_)) t->paused = false;
}

void TweenHandle::Stop() {
  if (Tweens* s = service())
    if (auto* t = s->Find(id_)) s->StopTween(*t);
}

// The service.

Tweens::Tweens(World& world) : world_(world), life_(std::make_shared<LifeToken>()) {}

// Handles share this token with the service, so it is still there to be read after the service has
// gone.
Tweens::~Tweens() {
  life_->alive = false;
}

// The start is left blank here and read by Begin once the delay is over. Only the x component is
// ever used, so tweens on the other axes can run on the same object at the same time.
TweenHandle Tweens::MoveLocalX(GameObject& object, float x, TweenOptions options) {
  return Add(object, Op::MoveX, {}, {x, 0, 0}, std::move(options));
}
TweenHandle Tweens::MoveLocalY(GameObject& object, float y, TweenOptions options) {
  return Add(object, Op::MoveY, {}, {0, y, 0}, std::move(options));
}
TweenHandle Tweens::MoveLocalZ(GameObject& object, float z, TweenOptions options) {
  return Add(object, Op::MoveZ, {}, {0, 0, z}, std::move(options));
}
TweenHandle Tweens::MoveLocal(GameObject& object, Vector3 position, TweenOptions options) {
  return Add(object, Op::MoveLocal, {}, position, std::move(options));
}
TweenHandle Tweens::Move(GameObject& object, Vector3 worldPosition, TweenOptions options) {
  return Add(object, Op::Move, {}, worldPosition, std::move(options));
}
TweenHandle Tweens::ScaleTo(GameObject& object, Vector3 scale, TweenOptions options) {
  return Add(object, Op::Scale, {}, scale, std::move(options));
}
// Runs from the given scale to the one the object has at this call. The last argument marks the
// start as fixed, which keeps Begin from overwriting it.
TweenHandle Tweens::ScaleFrom(GameObject& object, Vector3 scale, TweenOptions options) {
  return Add(object, Op::Scale, scale, object.transform().localScale, std::move(options), {}, true);
}
TweenHandle Tweens::RotateTo(GameObject& object, Vector3 eulerAngles, TweenOptions options) {
  return Add(object, Op::Rotate, {}, eulerAngles, std::move(options));
}
// The vector is the largest offset on each axis, not a target: the shake swings around the
// rotation found when it begins and ends there.
TweenHandle Tweens::ShakeRotation(GameObject& object, Vector3 amount, TweenOptions options) {
  return Add(object, Op::Shake, {}, amount, std::move(options));
}
TweenHandle Tweens::FadeAlpha(GameObject& object, float alpha, TweenOptions options) {
  return Add(object, Op::Alpha, {}, {alpha, 0, 0}, std::move(options));
}
// Single numbers travel in the x components. Begin leaves the start alone for this kind of tween,
// as there is no property to read it from.
TweenHandle Tweens::ValueTo(GameObject& owner, float from, float to,
                            std::function<void(float)> onValue, TweenOptions options) {
  return Add(owner, Op::Number, {from, 0, 0}, {to, 0, 0}, std::move(options), std::move(onValue));
}

// Checks the request, appends a record and, without a delay, begins it at once. What cannot run is
// logged and gives an empty handle; a bad duration or delay is only logged and taken as 0.
TweenHandle Tweens::Add(GameObject& object, Op op, Vector3 from, Vector3 to, TweenOptions options,
                        std::function<void(float)> onValue, bool fromFixed) {
  const std::string where = "tween on '" + object.name() + "'";
  if (!object.alive()) {
    world_.log().Error(where + " not started: the object is destroyed");
    return {};
  }
  if (!Finite(from) || !Finite(to)) {
    world_.log().Error(where + " not started: its target is not a number");
    return {};
  }
  if (op == Op::Number && !onValue) {
    world_.log().Error(where + " not started: no function to call with the value");
    return {};
  }
  if (op == Op::Alpha) to.x = math::Clamp01(to.x);
  if (!std::isfinite(options.duration) || options.duration < 0) {
    world_.log().Warning(where + ": duration " + std::to_string(options.duration) + " taken as 0");
    options.duration = 0;
  }
  // Step divides by the duration, so tiny ones are made exactly 0 and take the branch that
  // finishes at once.
  if (options.duration < kShortestDuration) options.duration = 0;
  if (!std::isfinite(options.delay) || options.delay < 0) {
    world_.log().Warning(where + ": delay " + std::to_string(options.delay) + " taken as 0");
    options.delay = 0;
  }

  Tween t;
  // Handles keep this number rather than an index, because indices shift when Compact erases
  // records.
  t.id = nextId_++;
  t.op = op;
  t.object = Ref<GameObject>(object);
  t.from = from;
  t.to = to;
  t.fromFixed = fromFixed;
  t.delayLeft = options.delay;
  // A tween of no duration plays once, whatever its loop type.
  if (options.loop != LoopType::None && options.duration > 0)
    t.playsLeft = options.loops < 0 ? -1 : std::max(options.loops, 1);
  // Advance skips a record until a later frame than this one, so a new tween is not charged with
  // time that passed before it was made.
  t.createdFrame = world_.time().frameCount();
  t.options = std::move(options);
  t.onValue = std::move(onValue);
  // Set now rather than in Begin, so the object does not stay at its final scale while a delay
  // runs.
  if (fromFixed) object.transform().localScale = from;
  const TweenHandle handle(*this, life_, t.id);
  tweens_.push_back(std::move(t));

  // An index, not a reference: Apply may call the value function, which may start tweens and
  // reallocate the vector.
  const std::size_t index = tweens_.size() - 1;
  if (tweens_[index].options.delay <= 0) {
    Begin(tweens_[index]);
    // The end value is in place before the caller gets its handle, but the completion callbacks
    // wait for the next Advance. If the value function failed, stopped the tween or destroyed the
    // owner, Apply returns false and there is no completion.
    if (tweens_[index].options.duration <= 0 && Apply(index, 1)) tweens_[index].completing = true;
  }
  return handle;
}

// A dead record stays in the vector until Compact but is hidden here. The pointer holds only until
// a tween is added or records are erased.
Tweens::Tween* Tweens::Find(std::uint64_t id) {
  for (auto& t : tweens_)
    if (t.id == id) return t.dead ? nullptr : &t;
  return nullptr;
}

const Tweens::Tween* Tweens::Find(std::uint64_t id) const {
  for (const auto& t : tweens_)
    if (t.id == id) return t.dead ? nullptr : &t;
  return nullptr;
}

// Only marks the record, so it may be called from a callback while Advance walks the vector.
// Completion callbacks do not run.
void Tweens::StopTween(Tween& t) {
  if (t.dead) return;
  t.dead = true;
  // A shake left half-way would leave the object crooked.
  if (t.op == Op::Shake && t.started)
    if (GameObject* o = t.object.get()) o->transform().localEulerAngles = t.from;
}

void Tweens::Pause(GameObject& object) {
  for (auto& t : tweens_)
    if (!t.dead && t.object == &object) t.paused = true;
}

void Tweens::Resume(GameObject& object) {
  for (auto& t : tweens_)
    if (!t.dead && t.object == &object) t.paused = false;
}

void Tweens::Stop(GameObject& object) {
  for (auto& t : tweens_)
    if (!t.dead && t.object == &object) StopTween(t);
}

// Stops the object's one-shot local moves and reports where they would have taken it. Axes without
// a move keep their present value: at (1, 2, 0) with x moving to 5, localEnd becomes (5, 2, 0).
// Where several set the same axis, the latest record wins. Paused and delayed moves count too;
// without any, localEnd is left untouched.
bool Tweens::TakeOffSlide(GameObject& object, Vector3& localEnd) {
  Vector3 end = object.transform().localPosition;
  bool sliding = false;
  for (auto& t : tweens_) {
    if (t.dead || t.object != &object || t.options.loop != LoopType::None) continue;
    switch (t.op) {
      case Op::MoveX:
        end.x = t.to.x;
        break;
      case Op::MoveY:
        end.y = t.to.y;
        break;
      case Op::MoveZ:
        end.z = t.to.z;
        break;
      case Op::MoveLocal:
        end = t.to;
        break;
      default:
        // Goes on to the next record, past the StopTween below, so world moves, scales, fades and
        // the rest keep running.
        continue;
    }
    StopTween(t);
    sliding = true;
  }
  if (sliding) localEnd = end;
  return sliding;
}

int Tweens::Count(const GameObject& object) const {
  int n = 0;
  for (const auto& t : tweens_)
    if (!t.dead && t.object.get() == &object) ++n;
  return n;
}

std::size_t Tweens::size() const {
  return static_cast<std::size_t>(std::count_if(
      tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead && t.object.live(); }));
}

// Reads the start value when the tween really starts, so a delayed one leaves from wherever the
// object is by then. The object must be live; Add and Advance check that first.
void Tweens::Begin(Tween& t) {
  t.started = true;
  Transform& tr = t.object->transform();
  switch (t.op) {
    case Op::MoveX:
      t.from.x = tr.localPosition.x;
      break;
    case Op::MoveY:
      t.from.y = tr.localPosition.y;
      break;
    case Op::MoveZ:
      t.from.z = tr.localPosition.z;
      break;
    case Op::MoveLocal:
      t.from = tr.localPosition;
      break;
    case Op::Move:
      t.from = tr.position();
      break;
    case Op::Scale:
      if (!t.fromFixed) t.from = tr.localScale;
      break;
    case Op::Rotate:
    case Op::Shake:
      t.from = tr.localEulerAngles;
      break;
    case Op::Alpha:
      CollectAlphas(t, *t.object);
      if (t.alphas.empty())
        world_.log().Warning("alpha tween on '" + t.object->name() +
                             "': no sprite renderer or UI graphic to fade");
      break;
    case Op::Number:
      break;
  }
}

// Notes each colour's own starting alpha, so parts of different opacity fade in proportion: from 1
// and 0.5 towards 0, halfway they stand at 0.5 and 0.25. The pointer leads into the component, so
// the Ref beside it must be checked before each write.
void Tweens::CollectAlphas(Tween& t, GameObject& object) {
  for (const auto& c : object.components()) {
    if (!c->alive()) continue;
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(c.get()))
      t.alphas.push_back({Ref<Component>(sprite), &sprite->color.a, sprite->color.a});
    else if (auto* graphic = dynamic_cast<Graphic*>(c.get()))
      t.alphas.push_back({Ref<Component>(graphic), &graphic->color.a, graphic->color.a});
  }
  if (t.options.includeChildren)
    for (GameObject* child : object.children())
      if (child->alive()) CollectAlphas(t, *child);
}

// Writes the value for a fraction of the current play. False means the tween must not go on to
// complete; only a value tween can return it, as only that kind runs outside code here.
bool Tweens::Apply(std::size_t index, float fraction) {
  Tween& t = tweens_[index];
  // The return leg of a ping-pong is the forward leg played backward in time.
  const bool backward = t.reversed && t.op != Op::Shake;
  // On a return leg a fraction of 1 evaluates the ease at 0, so the tween ends exactly on its
  // start value.
  const float e = EvaluateEase(t.options.ease, backward ? 1 - fraction : fraction);
  Transform& tr = t.object->transform();
  switch (t.op) {
    case Op::MoveX:
      tr.localPosition.x = Mix(t.from.x, t.to.x, e);
      break;
    case Op::MoveY:
      tr.localPosition.y = Mix(t.from.y, t.to.y, e);
      break;
    case Op::MoveZ:
      tr.localPosition.z = Mix(t.from.z, t.to.z, e);
      break;
    case Op::MoveLocal:
      tr.localPosition = Mix(t.from, t.to, e);
      break;
    case Op::Move:
      tr.SetPosition(Mix(t.from, t.to, e));
      break;
    case Op::Scale:
      tr.localScale = Mix(t.from, t.to, e);
      break;
    case Op::Rotate:
      // Each angle is mixed as a plain number, not by the shortest turn: 350 to 10 passes through
      // 180.
      tr.localEulerAngles = Mix(t.from, t.to, e);
      break;
    case Op::Shake: {
      // Tests the fraction, not the strength: Punch ends at 0, which would leave the strength at 1
      // and the object crooked.
      if (fraction >= 1) {
        tr.localEulerAngles = t.from;
        break;
      }
      // The ease shapes the decay: strength 1 at the start of a play, 0 at its end.
      const float strength = 1 - e;
      Random& random = world_.random();
      auto offset = [&](float amount) {
        // With amount 10 and e = 0.25 the offset lies within 7.5 either way. An axis with amount 0
        // keeps its angle and draws no random number.
        return amount == 0 ? 0.0f : amount * strength * random.Range(-1.0f, 1.0f);
      };
      tr.localEulerAngles = {t.from.x + offset(t.to.x), t.from.y + offset(t.to.y),
                             t.from.z + offset(t.to.z)};
      break;
    }
    case Op::Alpha:
      for (const auto& a : t.alphas)
        if (a.owner.live()) *a.alpha = Mix(a.start, t.to.x, e);
      break;
    case Op::Number: {
      // The function may start tweens (growing the vector), so it is moved out while it runs.
      auto fn = std::move(t.onValue);
      const float value = Mix(t.from.x, t.to.x, e);
      bool ok = true;
      try {
        fn(value);
      } catch (const std::exception& ex) {
        // The function may also have destroyed the owner.
        const GameObject* owner = tweens_[index].object.get();
        world_.log().Error("value tween on '" + (owner ? owner->name() : "a destroyed object") +
                           "' failed: " + ex.what());
        ok = false;
      }
      // The call may have moved the records, so `t` can no longer be used. The index still holds,
      // since nothing is erased while callbacks run.
      Tween& again = tweens_[index];
      again.onValue = std::move(fn);
      // A function that threw is not called again, which would repeat the error every frame.
      if (!ok) again.dead = true;
      return !again.dead && again.object.live();
    }
  }
  return true;
}

// Moves one record on by `dt` seconds: first through its delay, then through as many plays as the
// time covers.
void Tweens::Step(std::size_t index, double dt) {
  Tween& t = tweens_[index];
  if (!t.started) {
    t.delayLeft -= dt;
    if (t.delayLeft > kTimeEpsilon) return;
    // Time left over from the delay goes to the first play: with 0.10 s of delay left and a step
    // of 0.12 s, the play starts 0.02 s in.
    dt = std::max(0.0, -t.delayLeft);
    t.delayLeft = 0;
    Begin(t);
    if (t.options.duration <= 0) {
      Finish(index);
      return;
    }
  }
  const double duration = t.options.duration;
  t.elapsed += dt;
  if (t.elapsed < duration - kTimeEpsilon) {
    Apply(index, static_cast<float>(t.elapsed / duration));
    return;
  }
  // One or more plays ended in this frame.
  const double plays = std::floor((t.elapsed + kTimeEpsilon) / duration);
  const bool pingPong = t.options.loop == LoopType::PingPong;
  // A long frame may cover more plays than are left; the surplus is dropped. With 2 ping-pong legs
  // left and both ended at once, one leg lies between, so the direction flips before Finish. A
  // count of -1 never gets here.
  if (t.playsLeft > 0 && plays >= t.playsLeft) {
    // The last play runs backward when an odd number of legs lie between it and this one.
    if (pingPong && (t.playsLeft - 1) % 2 == 1) t.reversed = !t.reversed;
    Finish(index);
    return;
  }
  if (t.playsLeft > 0) t.playsLeft -= static_cast<int>(plays);
  if (pingPong && std::fmod(plays, 2.0) == 1.0) t.reversed = !t.reversed;
  // Keeps the remainder for the new play: 1.2 s into 0.5 s plays ends 2 and leaves 0.2 s, a
  // fraction of 0.4. The clamp is for plays counted as ended slightly early, where the remainder
  // would be just below 0.
  t.elapsed = std::clamp(t.elapsed - plays * duration, 0.0, duration);
  Apply(index, static_cast<float>(t.elapsed / duration));
}

void Tweens::Finish(std::size_t index) {
  if (Apply(index, 1)) Complete(index);
}

// The record is marked dead before any callback, so its handle already reads as finished inside
// them and stopping it there does nothing.
void Tweens::Complete(std::size_t index) {
  Tween& t = tweens_[index];
  t.dead = true;
  if (!t.object.live()) return;
  // Taken out of the record: the callbacks may start tweens, which moves the records.
  const Ref<GameObject> object = t.object;
  const std::string op = std::move(t.options.onComplete);
  const Ref<GameObject> target = t.options.onCompleteTarget;
  // Tells no target, where the message goes to the tween's own object, from a target since
  // destroyed, which is an error and does not fall back to that object.
  const bool targetGiven = target.token() != nullptr;
  const Value arg = std::move(t.options.onCompleteArg);
  const auto callback = std::move(t.options.onCompleteCallback);
  const std::string where = "tween on '" + object->name() + "'";

  if (!op.empty()) {
    if (targetGiven && !target.live()) {
      world_.log().Error(where + " completed: the object to send '" + op + "' to is destroyed");
    } else {
      GameObject& receiver = targetGiven ? *target : *object;
      try {
        if (receiver.SendMessage(op, arg) == 0)
          world_.log().Error(where + " completed: no component of '" + receiver.name() + "' ran '" +
                             op + "'");
      } catch (const std::exception& ex) {
        world_.log().Error(where + " completed: '" + op + "' failed: " + ex.what());
      }
    }
  }
  // Runs even if the message above failed or found no receiver.
  if (callback) {
    try {
      callback();
    } catch (const std::exception& ex) {
      world_.log().Error(where + " completed: its callback failed: " + ex.what());
    }
  }
}

// Steps every record that existed on entry, then erases the dead ones. A call made from within a
// callback returns at once; otherwise its Compact would shift the indices this loop relies on.
void Tweens::Advance(double scaled, double unscaled, std::uint64_t frame) {
  if (advancing_ || tweens_.empty()) return;
  advancing_ = true;
  // Tweens started by callbacks below lie past `n`: they move from the next frame on.
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = tweens_[i];
    if (t.dead) continue;
    if (!t.object.live()) {
      t.dead = true;  // dropped with its object, without callbacks
      continue;
    }
    if (t.paused) continue;
    // Comes after the pause test, so a pause holds back completion too, and before the frame test,
    // so a tween of no duration can complete in the frame that made it.
    if (t.completing) {
      Complete(i);
      continue;
    }
    if (t.createdFrame >= frame) continue;  // started during this frame
    const double dt = t.options.ignoreTimeScale ? unscaled : scaled;
    // With no time passing, as at a time scale of 0, delays and plays stand still, except for
    // tweens that ignore the scale.
    if (dt > 0) Step(i, dt);
  }
  advancing_ = false;
  Compact();
}

// The one place where records are erased. Indices and pointers from Find do not survive it, so it
// must run only after the loop in Advance.
void Tweens::Compact() {
  std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

void RegisterTweenTypes(Registry&) {}

}  // namespace engine
