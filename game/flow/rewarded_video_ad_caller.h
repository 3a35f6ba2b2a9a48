// The lock on an item that a rewarded video unlocks. For now only the object it hides while
// a video offer is open, which the offer panels show and hide again.
#pragma once

#include "platform/engine/object.h"

namespace game {

class RewardedVideoAdCaller : public engine::Component {
 public:
  // The object hidden by the last lock that started with one; empty until then.
  static inline engine::Ref<engine::GameObject> obj_get;
};

}  // namespace game
