// The gameplay-events component of a scene: reports the scene's start and completion and
// the events its buttons and animation events name to the app-analytics and game-analytics
// services, and switches the scene's sound objects off while a pop-up is open. The last one
// started is `Instance`; it reads as not live once its scene is left.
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
  void OnDisable() override;

  // Event names typed in the scene editor, sent to both services. The submit calls drop
  // every space character (only that character); the free-style ones add "freestyle_".
  void SubmitEvents(std::string EvenName);
  void SubmitEventsFreeStyle(std::string EvenName);
  void SubmitEventsFingerFreeStlye(std::string EvenName);
  void DesignEventCompleteFun();
  // Sent as it is, spaces kept.
  void DesignEventWithStr(std::string Designevent);

  // Sound objects off (true) or back on (false); nothing changes without any.
  void SoundOfOn(bool IsSoundOf);
  void BoolActive();
  void BoolDisable();

 private:
  // The app-analytics event, then the game-analytics design event without a value.
  void SendToBoth(const std::string& name);
};

}  // namespace game
