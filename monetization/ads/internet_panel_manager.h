// The connectivity watch: when the device has no network, a no-internet popup covers the
// screen, pauses the game, silences it and hides the banners until the connection is back.
// The designer chooses when the connection is looked at; the remote setting
// "ShowInternetPopup" decides whether the popup is used at all.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace monetization {

class InternetPanelManager : public engine::Component {
 public:
  enum class PopupStatus { NeverShow = 0, OnUpdateLoop = 1, OnSceneChange = 2 };

  PopupStatus Visibility = PopupStatus::OnSceneChange;
  std::string resourcePath = "Prefabs/InternetPanel";
  engine::Ref<engine::GameObject> Panel;  // the popup on screen, if any

  // Once, from the ads manager's start-up.
  void Initialize();
  // true removes the popup; false shows it when the remote settings allow one.
  void Hide(bool internetStatus);

  // With OnSceneChange, every change of the active scene looks at the connection while this
  // component is enabled, whether or not Initialize has run.
  void OnEnable() override;
  void OnDisable() override;
  // The popup's template must be there and hold an object.
  void CheckSetup(std::vector<std::string>& problems) const override;

 private:
  engine::Subscription sceneChanged_;
};

}  // namespace monetization

namespace engine {
// Scene files name the watch mode by its name or its number.
template <>
struct EnumNames<monetization::InternetPanelManager::PopupStatus> {
  using S = monetization::InternetPanelManager::PopupStatus;
  static constexpr std::array<std::pair<std::string_view, S>, 3> values{{
      {"NeverShow", S::NeverShow},
      {"OnUpdateLoop", S::OnUpdateLoop},
      {"OnSceneChange", S::OnSceneChange},
  }};
};
}  // namespace engine
