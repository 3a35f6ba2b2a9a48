// The consent controller: asks the consent SDK whether the user must be asked, shows the
// consent form when so, and keeps the outcome in three stored flags ("UMP_initializeAds",
// "UMP_isPersonalized", "UMP_isEurArea") that the advertising layer reads. The SDK answers
// on its own thread: there the controller only stores preference values and calls the
// completion callback; what touches the controller or the ads manager goes through the
// main-thread dispatcher.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/services/consent.h"

namespace engine {
class World;
class PrefStore;
}  // namespace engine

namespace monetization {

class AdmobConsentController : public engine::Component {
 public:
  // No message on success; an error or time-out text otherwise. May run on the SDK's thread.
  using OnComplete = std::function<void(std::optional<std::string> message)>;

  static constexpr float kInfoDuration = 5;
  static constexpr float kFormDuration = 10;

  // Hashed identifier of our test device, sent only with debug consent.
  const std::string TestDeviceID = "6F2A9C41D07B83E5A1C4F9027DB36E18_";
  float timeout = 0;               // seconds waited so far (real time)
  float duration = kInfoDuration;  // raised to kFormDuration once the form has to be shown
  OnComplete m_OnComplete;         // the combined completion of the latest gathering

  // From the start of a gathering until its completion has run.
  bool isLoading() const { return state_->isLoading.load(std::memory_order_acquire); }
  // A gathering has completed on this device before ("UMP_initializeAds" is 1).
  bool CanInitializeAds() const;
  // The stored outcomes: personalisation allowed (true until first written), user in the
  // European Economic Area. Any thread.
  static bool isPersonalized(engine::World& world);
  static bool isEurArea(engine::World& world);
  // The SDK says a privacy-options form is required.
  bool PrivacyOptionsRequired() const;

  // Starts a gathering and returns at once. `onComplete` runs at least once (success, SDK
  // error or time-out), before "UMP_initializeAds" is stored; a form dismissed after the
  // time-out completes a second time.
  void GatherConsent(bool debugConsent, bool targetUnderAge, OnComplete onComplete);
  // Runs until the gathering has completed or timed out (5 s for the consent information,
  // 10 s from the form request), counted on real time.
  engine::Routine WaitForConsentForm();
  // Shows the SDK's privacy-options form; on a dismissal without error the purpose check
  // runs, then onComplete(no message); on an error the flags stay and onComplete gets it.
  void ShowPrivacyOptionsForm(OnComplete onComplete);

  // The time-out text: "Consent Timeout : Failed to get consent info within 5 seconds."
  static std::string TimeoutMessage(float seconds);

 private:
  struct State {
    std::atomic<bool> isLoading{false};
    // WaitForConsentForm is running: the start-up applies the outcome to the networks once
    // it ends. An answer that comes when nobody waits for it applies itself.
    std::atomic<bool> awaited{false};
  };

  services::ConsentRequestParameters GetRequestParameters(bool debugConsent,
                                                          bool targetUnderAge) const;
  services::ConsentDebugSettings GetDebugSettings() const;
  // Reads the TCF values the SDK wrote and stores both personalisation flags. Any thread.
  static void CheckPurposeConsent(engine::World& world);
  static bool CompareStringWithChars(const std::string& consent, const std::vector<char>& aquired);
  static void SetPersonalized(engine::PrefStore& prefs, bool value);
  static void SetEurArea(engine::PrefStore& prefs, bool value);
  // Main thread: the update said the user must be asked.
  static void ShowConsentForm(engine::World& world, engine::Ref<AdmobConsentController> self,
                              std::shared_ptr<State> state, OnComplete complete);

  // Shared with the SDK's callbacks, which may outlive the component.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace monetization
