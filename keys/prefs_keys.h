// Every fixed preference key of the game, in one place, with the test its readers apply.
// Flags are 1 or 0; some readers test "equals 1", others "not 0", and a stored 2 tells the
// two apart, so each key names its test.
#pragma once

#include <string_view>

#include "platform/engine/prefs.h"

namespace keys {

inline constexpr const char* kPrivacy = "privacy";                  // not 0
inline constexpr const char* kRateUs = "rateus";                    // written only
inline constexpr const char* kPersonalizedAds = "PersonalizedAds";  // not 0
inline constexpr const char* kAdmobInitializationCounter = "AdmobInitialization_Counter";
inline constexpr const char* kSoundOnOffSettingPanel = "SoundOnOff_SettingPanel";  // not 0
inline constexpr const char* kPrivacyPolicy = "PrivacyPolicy";           // equals 1, flushed
inline constexpr const char* kUseLogs = "UseLogs";                       // equals 1, flushed
inline constexpr const char* kRemoteValues = "RemoteValues";             // string
inline constexpr const char* kFirstLaunch = "FirstLaunch";               // presence only
inline constexpr const char* kAppVersion = "AppVersion";                 // string
inline constexpr const char* kUmpIsPersonalized = "UMP_isPersonalized";  // equals 1, absent 1
inline constexpr const char* kUmpIsEurArea = "UMP_isEurArea";            // equals 1
inline constexpr const char* kUmpInitializeAds = "UMP_initializeAds";    // equals 1
inline constexpr const char* kLoadingEnabled = "LoadingEnabled";         // written only
inline constexpr const char* kNotificationBool = "NotificationBool";     // not 0
inline constexpr const char* kReviewInApp = "reviewInApp";               // 0 allows a review
inline constexpr const char* kNativeAdsHandle = "NativeAdsHandle";       // equals 1
inline constexpr const char* kPanelAds = "PanelAds";                     // equals 1
inline constexpr const char* kS2btn = "s2btn";                           // equals 1
inline constexpr const char* kS3btn = "s3btn";                           // equals 1
inline constexpr const char* kS4btn = "s4btn";                           // equals 1
inline constexpr const char* kS5btn = "s5btn";                           // equals 1
inline constexpr const char* kInAppRateing = "inAppRateing";             // written only

// The two tests a flag's readers apply.
inline bool EqualsOne(const engine::PrefStore& prefs, const char* key) {
  return prefs.GetInt(key) == 1;
}
inline bool NotZero(const engine::PrefStore& prefs, const char* key) {
  return prefs.GetInt(key) != 0;
}
// "UMP_isPersonalized" reads as 1 when it was never written.
inline bool IsPersonalized(const engine::PrefStore& prefs) {
  return prefs.GetInt(kUmpIsPersonalized, 1) == 1;
}

}  // namespace keys
