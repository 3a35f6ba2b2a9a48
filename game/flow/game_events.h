// The gameplay-events component of a scene: switches the scene's sound objects off while a
// pop-up is open and clears the pop-up flag when its scene starts. The last one started is
// `Instance`; it reads as not live once its scene is left.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace game {

class GameEvents : public engine::Component {
 public:
  static engine::Ref<GameEvents> Instance;

  std::string DesignEventStart;
  std::string DesignEventComplete;
  bool isPrgessionStart = false;
  bool isDesingEventComplateOnDisable = false;
  bool isDesignEventShowingOnStart = false;
  std::vector<engine::Ref<engine::GameObject>> ObjSound;

  void Start() override;

  // Sound objects off (true) or back on (false); nothing changes without any.
  void SoundOfOn(bool IsSoundOf);
  void BoolActive();
  void BoolDisable();
};

}  // namespace game
