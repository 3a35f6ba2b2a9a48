// Registration of the consent layer's component types and the reset of its statics.
#include "monetization/consent/types.h"

#include "monetization/consent/admob_consent_controller.h"
#include "monetization/consent/check_internet_over_time.h"
#include "monetization/consent/consent_preferences.h"
#include "monetization/consent/internet_panel_manager.h"
#include "monetization/consent/no_internet_panel.h"
#include "monetization/consent/settings_panel_velmora.h"
#include "monetization/consent/splash_types.h"
#include "platform/engine/registry.h"

namespace monetization {

void RegisterConsentTypes(engine::Registry& registry) {
  registry.Add<AdmobConsentController>("AdmobConsentController")
      .Op("WaitForConsentForm", &AdmobConsentController::WaitForConsentForm);
  registry.Add<ConsentPreferences>("ConsentPreferences")
      .Field("LoadingPanel", &ConsentPreferences::LoadingPanel)
      .Field("SettingsBtn", &ConsentPreferences::SettingsBtn)
      .Op("OpenSettings", &ConsentPreferences::OpenSettings)
      .Op("SetActiveBtn", &ConsentPreferences::SetActiveBtn);
  registry.Add<InternetPanelManager>("InternetPanelManager")
      .Field("Visibility", &InternetPanelManager::Visibility)
      .Field("resourcePath", &InternetPanelManager::resourcePath)
      .Op("Initialize", &InternetPanelManager::Initialize)
      .Op("Hide", &InternetPanelManager::Hide);
  registry.Add<CheckInternetOverTime>("CheckInternetOverTime");
  registry.Add<NoInternetPanel>("NoInternetPanel")
      .Field("PauseTimeScale", &NoInternetPanel::PauseTimeScale)
      .Field("MuteAudioListner", &NoInternetPanel::MuteAudioListner)
      .Op("Panel_RetryBtn", &NoInternetPanel::Panel_RetryBtn);
  registry.Add<Settings_Panel_Velmora>("Settings_Panel_Velmora")
      .Field("SoundOn_Obj", &Settings_Panel_Velmora::SoundOn_Obj)
      .Field("SoundOff_Obj", &Settings_Panel_Velmora::SoundOff_Obj)
      .Field("PersonalizedAds_On_Obj", &Settings_Panel_Velmora::PersonalizedAds_On_Obj)
      .Field("PersonalizedAds_Off_Obj", &Settings_Panel_Velmora::PersonalizedAds_Off_Obj)
      .Field("PrivacyPolicyUrl", &Settings_Panel_Velmora::PrivacyPolicyUrl)
      .Field("TermsOfUseUrl", &Settings_Panel_Velmora::TermsOfUseUrl)
      .Field("StoreDetailsUrl", &Settings_Panel_Velmora::StoreDetailsUrl)
      .Field("DeveloperPageUrl", &Settings_Panel_Velmora::DeveloperPageUrl)
      .Op("PrivacyPolicy_Clicked", &Settings_Panel_Velmora::PrivacyPolicy_Clicked)
      .Op("TermsCondition_Clicked", &Settings_Panel_Velmora::TermsCondition_Clicked)
      .Op("RateUs_Clicked", &Settings_Panel_Velmora::RateUs_Clicked)
      .Op("MoreGames_Clicked", &Settings_Panel_Velmora::MoreGames_Clicked)
      .Op("SoundOn_Clicked", &Settings_Panel_Velmora::SoundOn_Clicked)
      .Op("PersonalizedAds_Clicked", &Settings_Panel_Velmora::PersonalizedAds_Clicked);
  RegisterSplashTypes(registry);
}

void ResetConsentState() {
  // The consent outcomes live in the preferences; the splash screens keep the only statics.
  ResetSplashState();
}

}  // namespace monetization
