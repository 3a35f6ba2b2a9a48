// The no-internet popup itself, on the popup's object template: while it is on the screen
// the game is paused and silent and the banners are hidden; its retry button closes it when
// the network is back, and otherwise tells the player (a toast, or on a device whose language
// is not English the Wi-Fi picker, past the grown-ups' gate).
#pragma once

#include "platform/engine/object.h"

namespace screens {

class NoInternetPanel : public engine::Component {
 public:
  bool PauseTimeScale = true;    // time scale 0 while shown, 1 once closed
  bool MuteAudioListner = true;  // all audio paused while shown

  void Start() override;
  void OnDestroy() override;

  // Wired to the popup's retry button.
  void Panel_RetryBtn();

 private:
  void PauseBackground(bool value);
  void ShowToast();
  // False when the picker could not be opened.
  bool OpenWifiSettings();
};

}  // namespace screens
