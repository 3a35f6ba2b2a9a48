// The component types of this folder, registered for scene files and calls by name.
#pragma once

namespace engine {
class Registry;
}

namespace game {

void RegisterSoundTypes(engine::Registry& registry);

}  // namespace game
