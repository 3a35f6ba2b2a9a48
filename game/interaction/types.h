// The component types of this folder, registered for scene files and calls by name.
#pragma once

namespace engine {
class Registry;
}

namespace game {

void RegisterInteractionTypes(engine::Registry& registry);

}  // namespace game
