// The simulated consent SDK: region, form and the user's answer from the profile, the answer
// written as the IAB TCF values into the game's preferences.
#pragma once

#include <memory>
#include <thread>

#include "platform/services/consent.h"
#include "platform/services/profile.h"
#include "platform/services/simulation.h"

namespace engine {
class PrefStore;
}

namespace services {

// The user answers the form after the profile's time, or never (a person answers in the
// window). A device that has answered before is known as such at its next update. Every
// answer comes on the SDK's own thread.
class SimulatedConsent final : public Consent {
 public:
  static constexpr int kFormShowingCode = 5;  // a form is already on the screen
  static constexpr int kNotRequiredCode = 6;  // privacy options asked for where none apply

  SimulatedConsent(const ConsentProfile& profile, engine::PrefStore& prefs,
                   SimulationContext context);
  ~SimulatedConsent() override;
  SimulatedConsent(const SimulatedConsent&) = delete;
  SimulatedConsent& operator=(const SimulatedConsent&) = delete;

  void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                ConsentCallback onDone) override;
  bool CanRequestAds() const override;
  ConsentStatus CurrentConsentStatus() const override;
  PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() const override;
  void LoadAndShowConsentFormIfRequired(ConsentCallback onDismissed) override;
  void ShowPrivacyOptionsForm(ConsentCallback onDismissed) override;

  void Tick(double now);
  void Stop();
  std::thread::id threadId() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace services
