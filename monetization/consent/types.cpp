// Registration of the consent layer's component types.
#include "monetization/consent/types.h"

#include "monetization/consent/admob_consent_controller.h"
#include "monetization/consent/consent_preferences.h"
#include "platform/engine/registry.h"

namespace monetization {

// Adds two component types to the caller's registry, pairing each text name with a class or a
// pointer to one of its members.
void RegisterConsentTypes(engine::Registry& registry) {
  registry.Add<AdmobConsentController>("AdmobConsentController")
      .Op("WaitForConsentForm", &AdmobConsentController::WaitForConsentForm);
  // The compiler checks the member pointers but not the quoted names, so renaming a member leaves
  // its text unchanged.
  registry.Add<ConsentPreferences>("ConsentPreferences")
      .Field("LoadingPanel", &ConsentPreferences::LoadingPanel)
      .Field("SettingsBtn", &ConsentPreferences::SettingsBtn)
      .Op("OpenSettings", &ConsentPreferences::OpenSettings)
      .Op("SetActiveBtn", &ConsentPreferences::SetActiveBtn);
}

}  // namespace monetization
