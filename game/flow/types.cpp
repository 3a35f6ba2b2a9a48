// Registration of the game flow's component types and the reset of its statics.
#include "game/flow/types.h"

#include "game/flow/game_manager.h"
#include "platform/engine/registry.h"

namespace game {

void RegisterFlowTypes(engine::Registry& registry) { RegisterGameManager(registry); }

void ResetFlowState() {
  GameManager::Instance.Reset();
  GameManager::IsPopUpOn = false;
}

}  // namespace game
