// The baking scenes' controllers, registered for scene files and calls by name.
#pragma once

namespace engine {
class Registry;
}

namespace game {

void RegisterKitchenTypes(engine::Registry& registry);

}  // namespace game
