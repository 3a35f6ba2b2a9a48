// The back key and the panels it and the video offers open: the exit panel (which pauses
// game time) and the no-video, no-internet and watch-a-video panels.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/object.h"

namespace game {

class StaticRef : public engine::Component {
 public:
  static engine::Ref<StaticRef> instnace;
  // Raised when the exit panel closes and the game goes on; the sound manager plays its
  // panel-close sound on it.
  static inline engine::Event ExitPanalClosed;

  engine::Ref<engine::GameObject> NoVideo;
  engine::Ref<engine::GameObject> NoInternet;
  engine::Ref<engine::GameObject> VideoConformiation;
  engine::Ref<engine::GameObject> ExitPanal;

  void Start() override;
  void Update() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void CloseExitPanal();
  void GameQuit();
  void ShowConformationVideo();
  void WatchVideoSure();
  void ShowNoVideo();
  void ShowNoInternet();
  void ClosedGameObj();

 private:
  void Show(const engine::Ref<engine::GameObject>& panel, const char* field, bool shown);
};

}  // namespace game
