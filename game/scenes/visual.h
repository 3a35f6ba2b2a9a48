// Small visual components that designers attach to objects in any scene.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace game {

// Makes its object pulse and wobble with looping tweens, once in its life.
class Scale_script : public engine::Component {
 public:
  engine::Vector2 scale_pos;
  float rot_z = 0;
};

}  // namespace game
