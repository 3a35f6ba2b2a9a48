// The game manager: the one long-lived object of the play side. It survives every scene
// load and holds what several parts of the game share while it runs: the drag memory, the
// sound-effect level, the pop-up flags and the handlers run when an app-open ad closes.
#pragma once

#include "game/flow/event.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace game {

class GameManager : public engine::Component {
 public:
  static engine::Ref<GameManager> Instance;
  // A modal panel covers the play field: drags are ignored while it is set.
  static bool IsPopUpOn;

  float SfxSoundLevel = 1;
  engine::Vector3 is_old_position;
  engine::Vector3 is_old_scale;
  // Gameplay sounds are off while a pop-up is open.
  bool isSoundOf = false;
  Event OnAppOpenComplete;

  static constexpr int kFrameRate = 60;

  void Awake() override;
};

void RegisterGameManager(engine::Registry& registry);

}  // namespace game
