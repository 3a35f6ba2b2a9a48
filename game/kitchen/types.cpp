// Registration of the baking scenes' controllers and the reset of their statics.
#include "game/kitchen/types.h"

#include "platform/engine/registry.h"

namespace game {

void RegisterKitchenTypes(engine::Registry& registry) {
  (void)registry;
}

void ResetKitchenState() {}

}  // namespace game
