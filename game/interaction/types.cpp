// Registration of this folder's component types and the reset of its statics.
#include "game/interaction/types.h"

#include "platform/engine/registry.h"

namespace game {

void RegisterInteractionTypes(engine::Registry& registry) { (void)registry; }
void ResetInteractionState() {}

}  // namespace game
