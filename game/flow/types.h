// The component types of this folder, registered for scene files and calls by name, and
// the reset of its cross-scene statics (a new run in the same process, as tests make).
#pragma once

namespace engine {
class Registry;
}

namespace game {

void RegisterFlowTypes(engine::Registry& registry);
void ResetFlowState();

}  // namespace game
