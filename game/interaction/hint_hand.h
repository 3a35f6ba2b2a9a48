// The pointing hand of a scene's next step. It points at the first of its targets that the
// child can use now: an active button that takes taps, or an active object whose collider is
// on (something to drag or to tap). It hides while none can be used, and while a panel covers
// the play field. The hand is a UI element of the scene's top canvas, so it is drawn over
// every panel; it goes to a target once that target has been usable for `delay` seconds, so
// the next step is shown within a moment of becoming possible.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace game {

class HintHand : public engine::Component {
 public:
  // The most urgent first: the arrow or tick that confirms a choice before the choices.
  std::vector<engine::Ref<engine::GameObject>> targets;
  // What shows while the hand points: its picture (a child that taps where it stands).
  engine::Ref<engine::GameObject> hand;
  // From the target's centre to the hand's, in canvas units: below and right of what it
  // points at, so the finger comes from under the thing and never covers a face above it.
  engine::Vector2 offset{34, -62};
  float delay = 0.3f;  // seconds a target must be usable before the hand goes to it
  // How far the hand's tap dips below its place, in canvas units (the prefab's animation).
  static constexpr float kTapDip = 20;

  void Start() override;
  void LateUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  // Whether the child can use the target now.
  static bool Usable(const engine::GameObject& target);
  // The target the hand points at, or null while it is hidden.
  engine::GameObject* pointing() const { return pointing_.get(); }

 private:
  bool ScreenPoint(const engine::GameObject& target, engine::Vector2& out) const;
  void Show(bool shown);

  engine::Ref<engine::GameObject> pointing_;
  engine::Ref<engine::GameObject> waitingFor_;  // usable, not pointed at yet
  float waited_ = 0;
};

void RegisterHintHand(engine::Registry& registry);

}  // namespace game
