// Every component type the program knows: the engine's and the game's.
#pragma once

namespace engine {
class Registry;
}

namespace app {

// Adds the game's component types to a registry (which holds the engine's from the start).
// Each folder of the game registers its types from here.
void RegisterAllTypes(engine::Registry& registry);

}  // namespace app
