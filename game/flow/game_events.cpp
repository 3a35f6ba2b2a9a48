// The gameplay-events component's pop-up handling.
#include "game/flow/game_events.h"

#include "game/flow/game_manager.h"
#include "platform/engine/world.h"

namespace game {

engine::Ref<GameEvents> GameEvents::Instance;

void GameEvents::Start() {
  Instance = engine::Ref<GameEvents>(this);
  // A new scene starts with the play field uncovered, whatever the last one left.
  GameManager::IsPopUpOn = false;
}

void GameEvents::SoundOfOn(bool IsSoundOf) {
  if (ObjSound.empty()) return;
  if (auto* manager = GameManager::Instance.get()) manager->isSoundOf = IsSoundOf;
  for (const auto& object : ObjSound)
    if (auto* o = object.get()) o->SetActive(!IsSoundOf);
}

void GameEvents::BoolActive() {
  GameManager::IsPopUpOn = true;
}
void GameEvents::BoolDisable() {
  GameManager::IsPopUpOn = false;
}

}  // namespace game
