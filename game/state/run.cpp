// The run, kept by the world.
#include "game/state/run.h"

#include "game/state/game_manager_state.h"
#include "platform/engine/world.h"

namespace game {

Run& Run::Of(engine::World& world) {
  return world.state<Run>();
}

bool& GameManagerState::IsPopUpOn(engine::World& world) {
  return Run::Of(world).popUpOn;
}

}  // namespace game
