// The settings screen's privacy options: a button, shown only when the consent SDK requires
// a privacy-options form, that reopens that form behind a busy overlay and applies the new
// consent to the ad networks once it closes.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/ui.h"

namespace monetization {

class ConsentPreferences : public engine::Component {
 public:
  engine::Ref<engine::GameObject> LoadingPanel;
  engine::Ref<engine::Button> SettingsBtn;

  void Start() override;
  // Wired to SettingsBtn.
  void OpenSettings();
  // Shows SettingsBtn exactly when the SDK's privacy-options requirement is "required".
  void SetActiveBtn();

 private:
  // Main thread, once the form has closed.
  void Closed(const std::optional<std::string>& error);
};

}  // namespace monetization
