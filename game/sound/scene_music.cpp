// A scene's background music, through the one sound manager.
#include "game/sound/scene_music.h"

#include "game/sound/sound_manager.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace game {

// Switches the background music when a scene starts: the field's loop index goes to this world's
// sound manager, and without a manager the music stays unchanged and a warning names the object
// and loop.
void SceneMusic::Start() {
  if (auto* manager = engine::InstanceIn(SoundManager::Instance, world()))
    manager->SoundLoopObject(loop);
  else
    world().log().Warning("SceneMusic on '" + gameObject().name() +
                          "': no sound manager to play loop " + std::to_string(loop));
}

void RegisterSceneMusic(engine::Registry& registry) {
  registry.Add<SceneMusic>("SceneMusic").Field("loop", &SceneMusic::loop);
}

}  // namespace game
