// The baking scenes' controllers, registered for scene files and calls by name, and the reset
// of their cross-scene statics (a new run in the same process, as tests make).
#pragma once

namespace engine {
class Registry;
}

namespace game {

void RegisterKitchenTypes(engine::Registry& registry);
void ResetKitchenState();

}  // namespace game
