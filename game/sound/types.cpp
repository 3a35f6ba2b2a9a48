// Registration of this folder's component types and the reset of its statics.
#include "game/sound/types.h"

#include "platform/engine/registry.h"

namespace game {

void RegisterSoundTypes(engine::Registry& registry) { (void)registry; }
void ResetSoundState() {}

}  // namespace game
