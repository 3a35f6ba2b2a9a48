#include "game/sound/sound_manager.h"

namespace game {

engine::Ref<SoundManager> SoundManager::Instance;

}  // namespace game
