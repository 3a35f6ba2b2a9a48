// Drop targets: a trigger volume that plays a configured step when a matching object enters.
#pragma once

#include "platform/engine/object.h"

namespace game {

class TriggerScript : public engine::Component {
 public:
  // The current scene's step counter.
  static int val;
};

}  // namespace game
