// The part of the game manager that the floors beside the flow reach: the drag memory and the
// pop-up flag. The game manager (game/flow) is this component with the sound level, the
// app-open handlers and the ad breaks on top; the one live manager names itself `Live` here
// as it becomes `GameManager::Instance`, so that a drag finds its memory without reaching the
// ads layer behind the flow.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {
class World;
}

namespace game {

class GameManagerState : public engine::Component {
 public:
  // The live game manager, seen as this part of it (engine::InstanceIn tells whether it is
  // the given world's).
  static inline engine::Ref<GameManagerState> Live;
  // A modal panel covers the play field: drags are ignored while it is set. Kept by the run.
  static bool& IsPopUpOn(engine::World& world);

  // Start position and scale of the object being dragged; one drag is remembered at a time.
  engine::Vector3 is_old_position;
  engine::Vector3 is_old_scale;
};

}  // namespace game
