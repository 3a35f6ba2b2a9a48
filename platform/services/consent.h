// The consent SDK: the consent-information update, the consent form when one is required, and
// the privacy-options form; answers arrive on the SDK's thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace services {

// When the user answers, the SDK writes the IAB TCF values into the application's default
// preferences (the engine's preference store): "IABTCF_PurposeConsents" (a text of '0' and
// '1', one a purpose) and "IABTCF_gdprApplies" (1 when the GDPR applies).
inline constexpr const char* kTcfPurposeConsents = "IABTCF_PurposeConsents";
inline constexpr const char* kTcfGdprApplies = "IABTCF_gdprApplies";

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
// "Unknown", "NotRequired", "Required", "Obtained".
const char* ConsentStatusName(ConsentStatus status);

enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };

enum class DebugGeography { Disabled, Eea, NotEea };

struct ConsentDebugSettings {
  DebugGeography geography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  std::optional<ConsentDebugSettings> debugSettings;
};

struct FormError {
  int code = 0;
  std::string message;
};

// Called once per request, on the SDK's thread: no error, or the error.
using ConsentCallback = std::function<void(std::optional<FormError> error)>;

class Consent {
 public:
  virtual ~Consent() = default;

  virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                        ConsentCallback onDone) = 0;
  // Whether ads may be requested with what is known now.
  virtual bool CanRequestAds() const = 0;
  virtual ConsentStatus CurrentConsentStatus() const = 0;
  virtual PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() const = 0;
  // Shows the consent form when the last update said one is required; done when the user
  // has answered (or at once when no form is needed).
  virtual void LoadAndShowConsentFormIfRequired(ConsentCallback onDismissed) = 0;
  virtual void ShowPrivacyOptionsForm(ConsentCallback onDismissed) = 0;
};

}  // namespace services
