// The simulated consent SDK.
#include "platform/services/simulated_consent.h"

#include <mutex>

#include "platform/engine/prefs.h"
#include "platform/services/worker.h"

namespace services {

// Plays out a consent flow from profile data: an info update works out whether a form is needed,
// the form opens as an overlay sheet, and the answer goes into the preferences as TCF values.
// Requests log an event and post timed work to one worker, which runs the caller's callback.
// Callers and worker share the status, privacy requirement, ad permission and sheet id under one
// mutex, released before a callback runs so that the callback may query the state. An update has
// to finish before either form call can open a form, as only the update sets their conditions to
// Required.
const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Unknown:
      return "Unknown";
    case ConsentStatus::NotRequired:
      return "NotRequired";
    case ConsentStatus::Required:
      return "Required";
    case ConsentStatus::Obtained:
      return "Obtained";
  }
  return "Unknown";
}

namespace {

constexpr const char* kSvc = "consent";

const char* GeographyName(DebugGeography geography) {
  switch (geography) {
    case DebugGeography::Disabled:
      return "disabled";
    case DebugGeography::Eea:
      return "EEA";
    case DebugGeography::NotEea:
      return "notEEA";
  }
  return "disabled";
}

}  // namespace

// Tasks posted to the worker use a bare pointer to this object, because the destructor stops the
// worker before the fields go. The sheet's handler is held by the overlays and may outlive it, so
// that one takes a weak pointer.
struct SimulatedConsent::Impl : std::enable_shared_from_this<Impl> {
  Impl(const ConsentProfile& p, engine::PrefStore& store, SimulationContext c)
      : profile(p), prefs(store), context(c), worker(kSvc, c.log) {}
  ~Impl() { worker.Stop(); }

  double Now() const { return context.clock.Now(); }

  // A device that has answered keeps the answer in the preferences.
  bool AnsweredBefore() const { return prefs.HasKey(kTcfPurposeConsents); }

  // Completes an open form. A person's choice and the profile's timer can both lead here: the
  // first sets sheet to 0, and while it is 0 another answer returns before it writes preferences
  // or calls done. Either answer allows ad requests; they differ in the TCF values stored.
  void Answered(const char* form, bool consent, const ConsentCallback& done) {
    const TcfValues& tcf = consent ? profile.tcfConsent : profile.tcfNoConsent;
    {
      std::lock_guard lock(mutex);
      if (sheet == 0) return;  // answered already
      context.overlays.CloseSheet(sheet);
      sheet = 0;
      status = ConsentStatus::Obtained;
      canRequestAds = true;
    }
    // Written before done runs, so the callback already reads the new values. The purpose key's
    // mere presence makes AnsweredBefore true, after a refusal too.
    prefs.SetString(kTcfPurposeConsents, tcf.purposeConsents);
    prefs.SetInt(kTcfGdprApplies, tcf.gdprApplies);
    context.log.Info(std::string("consent: the user answered the ") + form + ": " +
                     (consent ? "consent" : "no consent"));
    if (done) done(std::nullopt);
  }

  // Opens the form once it has loaded; the answer (the profile's, after its time, or a
  // person's) completes `done`.
  void OpenForm(const char* kind, ConsentCallback done) {
    if (profile.formError) {
      worker.Post(Now() + profile.formDelay, [done = std::move(done), error = *profile.formError] {
        if (done) done(FormError{error.code, error.message});
      });
      return;
    }
    {
      std::lock_guard lock(mutex);
      // formLoading covers the time between the call and the sheet's opening, when sheet is still
      // 0. Without it, two calls within formDelay would open two sheets.
      if (sheet != 0 || formLoading) {
        worker.Post(Now(), [done = std::move(done)] {
          if (done) done(FormError{kFormShowingCode, "A form is already showing"});
        });
        return;
      }
      formLoading = true;
    }
    worker.Post(Now() + profile.formDelay, [this, kind, done = std::move(done)] {
      // The sheet's handler and the answer timer both need the callback, so they share one copy.
      const auto shared = std::make_shared<ConsentCallback>(done);
      {
        std::lock_guard lock(mutex);
        formLoading = false;
        OverlaySheet form;
        form.svc = kSvc;
        form.kind = kind;
        form.title = std::string(kind) == "consentForm" ? "Your privacy" : "Privacy options";
        // The order matters: the handler below takes choice 0 as consent and any other as refusal.
        form.choices = {"Consent", "Do not consent"};
        sheet = context.overlays.OpenSheet(
            std::move(form), [weak = weak_from_this(), kind, shared](std::size_t choice) {
              auto impl = weak.lock();
              if (!impl) return;
              impl->worker.Post(impl->Now(), [impl = impl.get(), kind, shared, choice] {
                impl->Answered(kind, choice == 0, *shared);
              });
            });
      }
      // The answer time counts from the opening, not the request: with a formDelay of 1 and an
      // answerAfter of 3, the answer comes 4 seconds after the call. Without a value, only a
      // choice on the sheet completes the form.
      if (profile.answerAfter)
        worker.Post(Now() + *profile.answerAfter,
                    [this, kind, shared] { Answered(kind, profile.answerConsent, *shared); });
    });
  }

  const ConsentProfile profile;
  engine::PrefStore& prefs;
  SimulationContext context;

  mutable std::mutex mutex;
  ConsentStatus status = ConsentStatus::Unknown;
  PrivacyOptionsRequirementStatus privacy = PrivacyOptionsRequirementStatus::Unknown;
  bool canRequestAds = false;
  bool formLoading = false;
  int sheet = 0;         // the form on the screen
  ServiceWorker worker;  // last: stopped before the rest goes
};

SimulatedConsent::SimulatedConsent(const ConsentProfile& profile, engine::PrefStore& prefs,
                                   SimulationContext context)
    : impl_(std::make_shared<Impl>(profile, prefs, context)) {
  // What the SDK remembers from an earlier run.
  const bool answered = impl_->AnsweredBefore();
  std::lock_guard lock(impl_->mutex);
  // The status itself stays Unknown until an update has run.
  impl_->canRequestAds = answered;
}

SimulatedConsent::~SimulatedConsent() {
  // Stopped here as well as in Impl's destructor, since a running sheet handler may keep Impl
  // alive a little longer.
  Stop();
}

void SimulatedConsent::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                                ConsentCallback onDone) {
  const DebugGeography geography =
      parameters.debugSettings ? parameters.debugSettings->geography : DebugGeography::Disabled;
  // Test-device identifiers identify a device: only their number is logged.
  impl_->context.events.Append(
      kSvc, "RequestConsentInfoUpdate",
      {{"tagForUnderAgeOfConsent", parameters.tagForUnderAgeOfConsent},
       {"debugGeography", GeographyName(geography)},
       {"testDevices",
        parameters.debugSettings ? parameters.debugSettings->testDeviceHashedIds.size() : 0}});
  impl_->worker.Post(impl_->Now() + impl_->profile.updateDelay, [impl = impl_.get(), geography,
                                                                 onDone = std::move(onDone)] {
    if (impl->profile.updateError) {
      if (onDone)
        onDone(FormError{impl->profile.updateError->code, impl->profile.updateError->message});
      return;
    }
    // A debug geography overrides the profile's region; Disabled, also used when there are no
    // debug settings, leaves it to the profile.
    const bool eea = geography == DebugGeography::Eea ||
                     (geography == DebugGeography::Disabled && impl->profile.eea);
    const bool answered = impl->AnsweredBefore();
    {
      std::lock_guard lock(impl->mutex);
      impl->privacy = eea ? PrivacyOptionsRequirementStatus::Required
                          : PrivacyOptionsRequirementStatus::NotRequired;
      // Inside the EEA, an earlier answer gives Obtained; with none, formRequired decides between
      // Required and NotRequired. Only Required holds ads back.
      if (!eea || (!answered && !impl->profile.formRequired))
        impl->status = ConsentStatus::NotRequired;
      else
        impl->status = answered ? ConsentStatus::Obtained : ConsentStatus::Required;
      impl->canRequestAds = impl->status != ConsentStatus::Required;
    }
    if (!eea) impl->prefs.SetInt(kTcfGdprApplies, 0);
    if (onDone) onDone(std::nullopt);
  });
}

bool SimulatedConsent::CanRequestAds() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->canRequestAds;
}

ConsentStatus SimulatedConsent::CurrentConsentStatus() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->status;
}

PrivacyOptionsRequirementStatus SimulatedConsent::PrivacyOptionsRequirement() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->privacy;
}

// Only the status Required opens a form. Before the first update (Unknown) and after an answer
// (Obtained), the callback gets an empty result, with no form shown.
void SimulatedConsent::LoadAndShowConsentFormIfRequired(ConsentCallback onDismissed) {
  impl_->context.events.Append(kSvc, "LoadAndShowConsentFormIfRequired");
  bool required = false;
  {
    std::lock_guard lock(impl_->mutex);
    required = impl_->status == ConsentStatus::Required;
  }
  if (!required) {
    impl_->worker.Post(impl_->Now(), [onDismissed = std::move(onDismissed)] {
      if (onDismissed) onDismissed(std::nullopt);
    });
    return;
  }
  impl_->OpenForm("consentForm", std::move(onDismissed));
}

// Looks at the privacy requirement, which an answer leaves unchanged, so the form can be opened
// again to change the choice.
void SimulatedConsent::ShowPrivacyOptionsForm(ConsentCallback onDismissed) {
  impl_->context.events.Append(kSvc, "ShowPrivacyOptionsForm");
  bool required = false;
  {
    std::lock_guard lock(impl_->mutex);
    required = impl_->privacy == PrivacyOptionsRequirementStatus::Required;
  }
  if (!required) {
    impl_->worker.Post(impl_->Now(), [onDismissed = std::move(onDismissed)] {
      if (onDismissed) onDismissed(FormError{kNotRequiredCode, "Privacy options are not required"});
    });
    return;
  }
  impl_->OpenForm("privacyOptions", std::move(onDismissed));
}

void SimulatedConsent::Tick(double now) {
  impl_->worker.Tick(now);
}

void SimulatedConsent::Stop() {
  impl_->worker.Stop();
}

std::thread::id SimulatedConsent::threadId() const {
  return impl_->worker.threadId();
}

}  // namespace services
