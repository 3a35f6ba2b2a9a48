// Registration of the baking scenes' component types and the reset of their statics.
#include "game/scenes/types.h"

#include "game/scenes/scene_state.h"
#include "game/scenes/visual.h"
#include "platform/engine/registry.h"

namespace game {

void RegisterSceneTypes(engine::Registry& registry) {
  RegisterVisualTypes(registry);
}

void ResetSceneState() {
  ResetSceneControllerState();
}

}  // namespace game
