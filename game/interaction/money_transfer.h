// The money drop: money tagged "Player" dropped on this target stays there, a hit effect
// plays and the next button slides in a second later.
#pragma once

#include "platform/engine/object.h"

namespace game {

class Money_Transfer : public engine::Component {
 public:
  static constexpr const char* kPayerTag = "Player";
  static constexpr const char* kIndicatorName = "indicatior";
  static constexpr const char* kHitName = "Hit_03";
  static constexpr const char* kNextButtonName = "nxt.png2";
  static constexpr float kNextButtonX = -5.584f;
  static constexpr float kNextDelay = 1.0f;

  void OnTriggerEnter(engine::Collider& other) override;
  // Slides the next button in along its local x.
  void Next();
};

}  // namespace game
