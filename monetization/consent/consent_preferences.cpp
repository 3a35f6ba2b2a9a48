// The privacy-options button of the settings screen.
#include "monetization/consent/consent_preferences.h"

#include "monetization/base/thread_dispatcher.h"
#include "monetization/consent/admob_consent_controller.h"
#include "monetization/consent/consent_ads_link.h"
#include "platform/engine/world.h"
#include "platform/services/consent.h"

namespace monetization {

// Start sets the button's visibility from the consent service, and a press goes through
// OpenSettings, which raises the overlay and gives the controller a callback. That callback does
// not touch the component; it queues Closed on the dispatcher. Closed lowers the overlay,
// refreshes the button and, if there was no error, has the ads manager apply the settings.
void ConsentPreferences::Start() {
  SetActiveBtn();
}

void ConsentPreferences::SetActiveBtn() {
  if (!SettingsBtn) return;
  const auto* consent = world().service<services::Consent>();
  if (!consent) world().log().Warning("ConsentPreferences: no consent service");
  SettingsBtn->gameObject().SetActive(consent &&
                                      consent->PrivacyOptionsRequirement() ==
                                          services::PrivacyOptionsRequirementStatus::Required);
}

void ConsentPreferences::OpenSettings() {
  ConsentAdsLink* ads = ConsentAdsLink::Find(world());
  AdmobConsentController* controller = ads ? ads->ConsentController() : nullptr;
  if (!controller) {
    // Without a controller no answer would ever come: the overlay stays down.
    world().log().Error("ConsentPreferences: no consent controller; privacy options not shown");
    return;
  }
  if (LoadingPanel) LoadingPanel->SetActive(true);
  // The callback relies on the dispatcher to deliver Closed; without one draining the queue, the
  // overlay would stay up.
  ThreadDispatcher::Initialize(world());
  controller->ShowPrivacyOptionsForm(
      [self = engine::Ref<ConsentPreferences>(this)](std::optional<std::string> error) {
        ThreadDispatcher::Enqueue([self, error = std::move(error)] {
          // The screen may be destroyed while the form is open, in which case the queued action
          // does nothing.
          if (auto* preferences = self.get()) preferences->Closed(error);
        });
      });
}

void ConsentPreferences::Closed(const std::optional<std::string>& error) {
  if (LoadingPanel) LoadingPanel->SetActive(false);
  SetActiveBtn();
  if (error) {
    world().log().Error("Failed to show privacy options with error : " + *error);
    // Returning here leaves the ad networks with the settings they had, since the form brought no
    // new outcome.
    return;
  }
  if (auto* ads = ConsentAdsLink::Find(world()))
    ads->ApplyConsentSettings();
  else
    world().log().Warning("ConsentPreferences: no ads manager to apply the consent settings");
}

}  // namespace monetization
