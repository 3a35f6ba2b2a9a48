// Registration of the screens' component types.
#include "screens/types.h"

#include "platform/engine/registry.h"
#include "platform/engine/ui.h"
#include "screens/grown_ups_gate.h"
#include "screens/loading_disable.h"
#include "screens/no_internet_panel.h"
#include "screens/privacy_policy_btn.h"
#include "screens/settings_panel_velmora.h"
#include "screens/splash_loading_dummy.h"
#include "screens/splash_manager.h"
#include "screens/splash_policy_panel.h"

namespace screens {

// Enters the screens' component classes in the engine's registry under string names, with Field
// for data and Op for methods that can be reached by name. The strings matter as much as the
// members: Invoke uses "ShowMrec", and the splash manager's template check looks for
// "SplashPolicyPanel" and "m_AcceptBtn". Change such a name in both places.
void RegisterScreenTypes(engine::Registry& registry) {
  // Abstract, so it cannot be created itself; it serves as the base named by the next entry and as
  // the type of SplashManager's Callback.
  registry.Add<SplashCallback>("SplashCallback");
  // OnlyCalledOnce has no entry because it is run state: it starts false and SceneLoad sets it.
  registry.Add<SplashLoadingDummy>("SplashLoadingDummy")
      .Base<SplashCallback>()
      .Field("LoadingBar", &SplashLoadingDummy::LoadingBar)
      .Field("LoadingDuration", &SplashLoadingDummy::LoadingDuration);
  // SplashManager refuses a panel without m_AcceptBtn, whereas the other two buttons may be
  // missing at run time with only a logged error.
  registry.Add<SplashPolicyPanel>("SplashPolicyPanel")
      .Field("m_AcceptBtn", &SplashPolicyPanel::m_AcceptBtn)
      .Field("m_PolicyBtn", &SplashPolicyPanel::m_PolicyBtn)
      .Field("m_TermBtn", &SplashPolicyPanel::m_TermBtn);
  // PolicyPanel is left out because ShowPolicyPanel fills it at run time from resourcePath.
  registry.Add<SplashManager>("SplashManager")
      .Field("Callback", &SplashManager::Callback)
      .Field("resourcePath", &SplashManager::resourcePath)
      .Field("ShowAppopenOnLoad", &SplashManager::ShowAppopenOnLoad)
      .Op("Accept", &SplashManager::Accept)
      .Op("VisitWebsite", &SplashManager::VisitWebsite)
      .Op("VisittermofUse", &SplashManager::VisittermofUse);
  registry.Add<PrivacyPolicyBtn>("PrivacyPolicyBtn")
      .Op("VisitWebsite", &PrivacyPolicyBtn::VisitWebsite);
  // ShowMrec is private; its address can be taken here only because LoadingDisable declares this
  // function a friend. Cache is left out, as CallLoading sets it.
  registry.Add<LoadingDisable>("LoadingDisable")
      .Field("Panels", &LoadingDisable::Panels)
      .Op("CallLoading", &LoadingDisable::CallLoading)
      .Op("ShowMrec", &LoadingDisable::ShowMrec);  // the delayed invocation
  registry.Add<NoInternetPanel>("NoInternetPanel")
      .Field("PauseTimeScale", &NoInternetPanel::PauseTimeScale)
      .Field("MuteAudioListner", &NoInternetPanel::MuteAudioListner)
      .Op("Panel_RetryBtn", &NoInternetPanel::Panel_RetryBtn);
  // The gate's own Ask has no entry: the splash and no-internet screens call it directly from C++.
  registry.Add<GrownUpsGate>("GrownUpsGate")
      .Field("Question", &GrownUpsGate::Question)
      .Field("Entry", &GrownUpsGate::Entry)
      .Field("Hint", &GrownUpsGate::Hint)
      .Op("Press", &GrownUpsGate::Press)
      .Op("Close", &GrownUpsGate::Close);
  registry.Add<GrownUpsOnly>("GrownUpsOnly")
      .Field("Purpose", &GrownUpsOnly::Purpose)
      .Field("OnPassed", &GrownUpsOnly::OnPassed)
      .Op("Ask", &GrownUpsOnly::Ask);
  // SetSound and Open stay unregistered; they are reached through the click ops, which update the
  // preference or choose the address first.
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
}

}  // namespace screens
