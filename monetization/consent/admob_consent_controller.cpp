// The consent controller: gathering, the wait with its time-outs, the purpose check and the
// privacy-options form.
#include "monetization/consent/admob_consent_controller.h"

#include "keys/prefs_keys.h"
#include "monetization/base/monetization_logger.h"
#include "monetization/base/thread_dispatcher.h"
#include "monetization/consent/consent_ads_link.h"
#include "platform/engine/number_text.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"

namespace monetization {

namespace {

// TCF purposes 1, 2, 3, 4, 7, 9 and 10 must all be granted for personalised ads.
constexpr std::size_t kPurposePositions[] = {0, 1, 2, 3, 6, 8, 9};
// The highest position read is 9, so ten characters are the least that keep every index in
// kPurposePositions within the string.
constexpr std::size_t kPurposeStringMinimum = 10;

}  // namespace

ConsentAdsLink* ConsentAdsLink::Find(engine::World& world) {
  return world.FindObjectOfType<ConsentAdsLink>();
}

bool AdmobConsentController::CanInitializeAds() const {
  // The completion built in GatherConsent stores 1 after errors and time-outs as well, so true
  // means that a gathering ended, not that consent was given.
  return keys::EqualsOne(world().prefs(), keys::kUmpInitializeAds);
}

bool AdmobConsentController::isPersonalized(engine::World& world) {
  return keys::IsPersonalized(world.prefs());
}

bool AdmobConsentController::isEurArea(engine::World& world) {
  return keys::EqualsOne(world.prefs(), keys::kUmpIsEurArea);
}

bool AdmobConsentController::PrivacyOptionsRequired() const {
  const auto* consent = world().service<services::Consent>();
  return consent && consent->PrivacyOptionsRequirement() ==
                        services::PrivacyOptionsRequirementStatus::Required;
}

void AdmobConsentController::SetPersonalized(engine::PrefStore& prefs, bool value) {
  prefs.SetInt(keys::kUmpIsPersonalized, value ? 1 : 0);
}

void AdmobConsentController::SetEurArea(engine::PrefStore& prefs, bool value) {
  prefs.SetInt(keys::kUmpIsEurArea, value ? 1 : 0);
}

std::string AdmobConsentController::TimeoutMessage(float seconds) {
  // The shortest text that reads back as the same number: "5", "10", "7.5".
  return "Consent Timeout : Failed to get consent info within " + engine::ShortestText(seconds) +
         " seconds.";
}

services::ConsentDebugSettings AdmobConsentController::GetDebugSettings() const {
  return services::ConsentDebugSettings{services::DebugGeography::Eea, {TestDeviceID}};
}

services::ConsentRequestParameters AdmobConsentController::GetRequestParameters(
    bool debugConsent, bool targetUnderAge) const {
  services::ConsentRequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = targetUnderAge;
  if (debugConsent) parameters.debugSettings = GetDebugSettings();
  return parameters;
}

void AdmobConsentController::GatherConsent(bool debugConsent, bool targetUnderAge,
                                           OnComplete onComplete) {
  engine::World& w = world();
  engine::PrefStore& prefs = w.prefs();
  // The caller's code first, then the controller's own completion.
  m_OnComplete = [onComplete = std::move(onComplete), state = state_,
                  &prefs](std::optional<std::string> message) {
    if (onComplete) onComplete(message);
    state->isLoading.store(false, std::memory_order_release);
    prefs.SetInt(keys::kUmpInitializeAds, 1);
  };
  state_->isLoading.store(true, std::memory_order_release);

  auto* consent = w.service<services::Consent>();
  if (!consent) {
    w.log().Warning("AdmobConsentController: no consent service; consent is not gathered");
    m_OnComplete("Consent UpdateError : no consent service");
    return;
  }
  // The form is shown from the main thread; make sure something drains there.
  ThreadDispatcher::Initialize(w);
  // The SDK's callbacks keep their own copy: a later gathering replaces m_OnComplete on the
  // main thread while they may be running.
  consent->RequestConsentInfoUpdate(
      GetRequestParameters(debugConsent, targetUnderAge),
      [complete = m_OnComplete, self = engine::Ref<AdmobConsentController>(this), consent,
       state = state_, &w](std::optional<services::FormError> error) {
        if (error) {
          complete("Consent UpdateError : " + error->message);
          return;
        }
        if (consent->CanRequestAds()) {
          // The stored personalisation flags stay as they are.
          complete(std::nullopt);
          return;
        }
        ThreadDispatcher::Enqueue(
            [&w, self, state, complete] { ShowConsentForm(w, self, state, complete); });
      });
}

void AdmobConsentController::ShowConsentForm(engine::World& world,
                                             engine::Ref<AdmobConsentController> self,
                                             std::shared_ptr<State> state, OnComplete complete) {
  // The wait now allows ten seconds from here.
  if (auto* controller = self.get()) {
    controller->timeout = 0;
    controller->duration = kFormDuration;
  }
  if (auto* ads = ConsentAdsLink::Find(world))
    ads->SetAppOpenAutoShow(false);
  else
    world.log().Warning("AdmobConsentController: no ads manager to hold back the app-open ad");
  auto* consent = world.service<services::Consent>();
  if (!consent) {
    world.log().Warning("AdmobConsentController: the consent service is gone; no form shown");
    complete("Consent ShowError : no consent service");
    return;
  }
  consent->LoadAndShowConsentFormIfRequired(
      [complete = std::move(complete), &world,
       state = std::move(state)](std::optional<services::FormError> error) {
        if (error) {
          complete("Consent ShowError : " + error->message);
          return;
        }
        // Answered while the start-up waits, the answer is stored before the wait ends and
        // the start-up applies it. Answered when nobody waits (after the wait timed out, or
        // on a launch that does not wait), the networks were given the earlier outcome: the
        // answer and its application then go together on the main thread, for every network
        // at once, as after the privacy options.
        const auto applyOnMainThread = [&world](bool check) {
          ThreadDispatcher::Enqueue([&world, check] {
            if (check) CheckPurposeConsent(world);
            if (auto* ads = ConsentAdsLink::Find(world)) ads->ApplyConsentSettings();
          });
        };
        if (state->awaited.load(std::memory_order_acquire)) {
          CheckPurposeConsent(world);
          // The wait gave up meanwhile: its outcome may already have been applied.
          if (!state->awaited.load(std::memory_order_acquire)) applyOnMainThread(false);
        } else {
          applyOnMainThread(true);
        }
        complete(std::nullopt);
      });
}

engine::Routine AdmobConsentController::WaitForConsentForm() {
  // The routine belongs to the caller; it ends if this controller goes.
  const engine::Ref<AdmobConsentController> self(this);
  // Says that the start-up waits, for as long as this routine lives (stopped with it too).
  struct Waiting {
    std::shared_ptr<State> state;
    explicit Waiting(std::shared_ptr<State> s) : state(std::move(s)) {
      state->awaited.store(true, std::memory_order_release);
    }
    ~Waiting() { state->awaited.store(false, std::memory_order_release); }
  } waiting(state_);
  // Real time as it passed: a frame's unscaled time is capped, so stalled frames would
  // stretch the wait.
  double last = world().time().realtimeSinceStartup();
  while (self && isLoading()) {
    const double now = world().time().realtimeSinceStartup();
    timeout += static_cast<float>(now - last);
    last = now;
    if (timeout <= duration) {
      co_await engine::NextFrame{};
      continue;
    }
    SetEurArea(world().prefs(), false);
    SetPersonalized(world().prefs(), false);
    if (m_OnComplete) m_OnComplete(TimeoutMessage(duration));
    co_return;
  }
}

// Independent of the gathering: it touches neither the loading flag nor the initialise flag.
// Errors are passed on as the SDK's bare message, and an empty onComplete is allowed.
void AdmobConsentController::ShowPrivacyOptionsForm(OnComplete onComplete) {
  engine::World& w = world();
  auto* consent = w.service<services::Consent>();
  if (!consent) {
    w.log().Warning("AdmobConsentController: no consent service; no privacy options shown");
    if (onComplete) onComplete("no consent service");
    return;
  }
  consent->ShowPrivacyOptionsForm(
      [onComplete = std::move(onComplete), &w](std::optional<services::FormError> error) {
        if (error) {
          if (onComplete) onComplete(error->message);
          return;
        }
        CheckPurposeConsent(w);
        if (onComplete) onComplete(std::nullopt);
      });
}

// Picks the characters at kPurposePositions and requires each to be '1'. "1111001011" gives seven
// ones and allows personalisation; "1111000000" has '0' at position 6 and does not.
void AdmobConsentController::CheckPurposeConsent(engine::World& world) {
  engine::PrefStore& prefs = world.prefs();
  const std::string purposes = prefs.GetString(services::kTcfPurposeConsents);
  const int gdprApplies = prefs.GetInt(services::kTcfGdprApplies);
  MonetizationLogger::Log(
      world, "PurposeConsents = " + purposes + ", gdprApplies = " + std::to_string(gdprApplies));
  SetEurArea(prefs, gdprApplies == 1);
  bool personalized = false;
  // An empty or short string is never indexed and leaves personalized false, which is then stored
  // over any earlier value.
  if (purposes.size() >= kPurposeStringMinimum) {
    std::vector<char> aquired;
    for (std::size_t position : kPurposePositions) aquired.push_back(purposes[position]);
    personalized = CompareStringWithChars("1111111", aquired);
  }
  SetPersonalized(prefs, personalized);
}

bool AdmobConsentController::CompareStringWithChars(const std::string& consent,
                                                    const std::vector<char>& aquired) {
  // Equal lengths are checked first, so the loop can index both sequences with one counter.
  if (consent.size() != aquired.size()) return false;
  for (std::size_t i = 0; i < consent.size(); ++i)
    if (consent[i] != aquired[i]) return false;
  return true;
}

}  // namespace monetization
