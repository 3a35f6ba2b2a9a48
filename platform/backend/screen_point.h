// Where an object is on the screen: the centre of its UI rectangle, else of its collider,
// else of its sprite. Scripted taps and drags aim there, as a player's finger would.
#pragma once

#include <optional>

#include "platform/engine/math.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace backend {

std::optional<engine::Vector2> ScreenPointOf(engine::World& world, engine::GameObject& object);

}  // namespace backend
