// Registration of this folder's component types.
#include "game/sound/types.h"

#include "game/sound/scene_music.h"
#include "game/sound/sound_buttons.h"
#include "game/sound/sound_manager.h"
#include "platform/engine/registry.h"

namespace game {

void RegisterSoundTypes(engine::Registry& registry) {
  RegisterSoundManager(registry);
  RegisterSoundButtons(registry);
  RegisterSceneMusic(registry);
}

}  // namespace game
