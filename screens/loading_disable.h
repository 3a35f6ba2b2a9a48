// On a loading-screen object: each time the screen is shown it shows its panel, asks the game
// manager for an interstitial break and, half a second later, shows the MREC; when the screen
// is hidden the MREC goes again. "LoadingEnabled" says whether the screen is up.
#pragma once

#include <vector>

#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace screens {

class LoadingDisable : public engine::Component {
 public:
  static constexpr float kMrecDelay = 0.5f;

  // The most recently created one.
  static engine::Ref<LoadingDisable> instance;

  std::vector<engine::Ref<engine::GameObject>> Panels;  // only the first is used
  engine::Ref<engine::GameObject> Cache;                // the panel shown last

  void Awake() override;
  void OnEnable() override;
  void CheckSetup(std::vector<std::string>& problems) const override;
  void OnDisable() override;

  // Shows the first of Panels.
  void CallLoading();

 private:
  friend void RegisterScreenTypes(engine::Registry& registry);

  void ShowBigBannerOnloadingScreen();
  void ShowMrec();
};

}  // namespace screens
