// The back key and the panels it and the video offers open: the exit panel (which pauses
// game time) and the no-video, no-internet and watch-a-video panels.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/object.h"

namespace game {

// A panel over the game that answers the back key itself while it is open (the grown-ups'
// gate, on a floor above): the back key then opens no exit panel behind it. Such a panel acts
// on the key in LateUpdate, after every Update of the frame has seen it still open.
class BackKeyPanel : public engine::Component {
 public:
  virtual bool TakesBackKey() const = 0;
};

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
