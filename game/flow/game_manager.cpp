// The game manager's creation: one instance for the whole run.
#include "game/flow/game_manager.h"

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace game {

engine::Ref<GameManager> GameManager::Instance;
bool GameManager::IsPopUpOn = false;

void GameManager::Awake() {
  if (Instance.live() && Instance.get() != this) {
    world().Destroy(gameObject());
  } else {
    Instance = engine::Ref<GameManager>(this);
    world().DontDestroyOnLoad(gameObject());
  }
  // Both copies set these: a second manager brought by a scene sets them again.
  world().time().SetTargetFrameRate(kFrameRate);
  world().SetScreenNeverSleeps(true);
}

void RegisterGameManager(engine::Registry& registry) {
  registry.Add<GameManager>("GameManager")
      .Field("SfxSoundLevel", &GameManager::SfxSoundLevel)
      .Field("isSoundOf", &GameManager::isSoundOf);
}

}  // namespace game
