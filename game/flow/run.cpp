// The run, kept by the world.
#include "game/flow/run.h"

#include "platform/engine/world.h"

namespace game {

Run& Run::Of(engine::World& world) {
  return world.state<Run>();
}

}  // namespace game
