// Registration of the visual helpers' component types.
#include "game/scenes/types.h"

#include "game/scenes/visual.h"
#include "platform/engine/registry.h"

namespace game {

void RegisterSceneTypes(engine::Registry& registry) {
  RegisterVisualTypes(registry);
}

}  // namespace game
