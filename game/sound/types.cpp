// Registration of this folder's component types and the reset of its statics.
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

void ResetSoundState() {
  SOUNDBTN::val = SOUNDBTN::kNeverSwitched;
  SoundManager::Instance.Reset();
}

}  // namespace game
