// A scene's background music: when the scene starts, the sound manager is asked for the
// loop it names, so the melody follows the player from the home page into the kitchen.
#pragma once

#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace game {

class SceneMusic : public engine::Component {
 public:
  int loop = 0;  // index into SoundManager::bgSounds

  void Start() override;
};

void RegisterSceneMusic(engine::Registry& registry);

}  // namespace game
