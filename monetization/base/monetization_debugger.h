// An invisible switch over the bottom-right corner of the screen that turns verbose
// monetization logs on. The splash screen creates it on a run whose privacy policy is not yet
// accepted; it lives ten seconds from its start.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace monetization {

class MonetizationDebugger : public engine::Component {
 public:
  // Presses of the switch that turn the logs on: enough that a child's stray taps in the
  // corner rarely get there during its ten seconds.
  static constexpr int kPressThreshold = 5;
  static constexpr float kLifeSeconds = 10;

  int logsCount = 0;
  float width = 0.2f;    // of the screen's width
  float height = 0.25f;  // of the screen's height

  // The switch's rectangle from the screen size when the component is created.
  void Awake() override;
  void Start() override;
  void OnGUI() override;

  // Immediate-mode GUI coordinates (origin at the top-left).
  const engine::Rect& buttonRect() const { return rect_; }

 private:
  engine::Rect rect_;
};

}  // namespace monetization
