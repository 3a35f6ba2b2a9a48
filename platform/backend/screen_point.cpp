// Screen points of objects, for scripted input.
#include "platform/backend/screen_point.h"

#include "platform/engine/world.h"

namespace backend {

std::optional<engine::Vector2> ScreenPointOf(engine::World& world, engine::GameObject& object) {
  (void)world;
  (void)object;
  return std::nullopt;
}

}  // namespace backend
