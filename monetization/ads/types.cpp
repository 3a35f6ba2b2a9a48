// Registration of the advertising layer's component types and the reset of its statics.
#include "monetization/ads/types.h"

#include "monetization/ads/ad_network_admob.h"
#include "monetization/ads/ad_network_applovin.h"
#include "monetization/ads/ads_manager.h"
#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/check_internet_over_time.h"
#include "monetization/ads/internet_panel_manager.h"
#include "monetization/ads/scene_ad_components.h"
#include "monetization/consent/admob_consent_controller.h"
#include "platform/engine/registry.h"

namespace monetization {

// Hands the engine's registry the component types of the advertising layer, each under a string
// name, with the fields and operations to be reached by name. The manager, the settings fetcher,
// the two networks and the connectivity types are listed here, and the scene components are left
// to RegisterSceneAdComponents. ResetAdsState deals with static state alone and leaves the
// registrations as they are.
void RegisterAdsTypes(engine::Registry& registry) {
  // A pointer to a member that no longer exists stops the build, but a misspelt string compiles.
  // When renaming a member, keep its string unless whatever refers to it by name changes too.
  registry.Add<AdsManager>("AdsManager")
      .Field("SkipFirstAppopen", &AdsManager::SkipFirstAppopen)
      .Field("IsForFamily", &AdsManager::IsForFamily)
      .Field("PlayScenes", &AdsManager::PlayScenes)
      .Field("TestAds", &AdsManager::TestAds)
      .Field("Admob", &AdsManager::Admob)
      .Field("Applovin", &AdsManager::Applovin)
      .Field("ConsentSettings", &AdsManager::ConsentSettings)
      .Field("InternetPanel", &AdsManager::InternetPanel)
      .Field("RemoteConfig", &AdsManager::RemoteConfig)
      .Field("AppID", &AdsManager::AppID)
      .Field("BannerID", &AdsManager::BannerID)
      .Field("MrecID", &AdsManager::MrecID)
      .Field("InterstitialID", &AdsManager::InterstitialID)
      .Field("RewardedID", &AdsManager::RewardedID)
      .Field("AppOpenID", &AdsManager::AppOpenID)
      .Field("MaxSDKKey", &AdsManager::MaxSDKKey)
      .Field("MaxBanner", &AdsManager::MaxBanner)
      .Field("MaxInterstitial", &AdsManager::MaxInterstitial)
      .Field("MaxRewarded", &AdsManager::MaxRewarded)
      .Field("MaxAppopen", &AdsManager::MaxAppopen)
      .Field("BannerBgColor", &AdsManager::BannerBgColor)
      .Field("BannerSize", &AdsManager::BannerSize)
      .Field("BannerPos", &AdsManager::BannerPos)
      .Field("MrecPos", &AdsManager::MrecPos)
      .Field("PrivacyPolicy", &AdsManager::PrivacyPolicy)
      .Field("Termsofuse", &AdsManager::Termsofuse)
      .Field("AppOpenFirstTime", &AdsManager::AppOpenFirstTime)
      .Op("Initialize_AdNetworks", &AdsManager::Initialize_AdNetworks)
      .Op("Initialize_Routine", &AdsManager::Initialize_Routine)
      .Op("ShowBanner", &AdsManager::ShowBanner)
      .Op("HideBanner", &AdsManager::HideBanner)
      .Op("DestroyBanner", &AdsManager::DestroyBanner)
      .Op("ShowMREC", &AdsManager::ShowMREC)
      .Op("HideMREC", &AdsManager::HideMREC)
      .Op("DestroyMREC", &AdsManager::DestroyMREC)
      .Op("HideAllBanners", &AdsManager::HideAllBanners)
      .Op("ResumeAllBanners", &AdsManager::ResumeAllBanners)
      .Op("ExtendInterstitialTime", &AdsManager::ExtendInterstitialTime)
      .Op("ResetInterstitialTime", &AdsManager::ResetInterstitialTime)
      .Op("ExtendAppOpenTime", &AdsManager::ExtendAppOpenTime)
      .Op("SetAppOpenAutoShow", &AdsManager::SetAppOpenAutoShow)
      .Op("VisitPrivacyPolicy", &AdsManager::VisitPrivacyPolicy)
      .Op("VisitTermsofUse", &AdsManager::VisitTermsofUse);
  registry.Add<FetchAdsRemoteSettings>("FetchAdsRemoteSettings")
      .Op("Initialize", &FetchAdsRemoteSettings::Initialize);

  // The two networks do not offer the same operations: requesting and showing an app-open ad are
  // listed for this one, requesting an interstitial for AppLovin.
  registry.Add<AdNetworkAdmob>("AdNetworkAdmob")
      .Op("Initialize", &AdNetworkAdmob::Initialize)
      .Op("RequestRewardedAd", &AdNetworkAdmob::RequestRewardedAd)
      .Op("RequestAppOpenAd", &AdNetworkAdmob::RequestAppOpenAd)
      .Op("ShowAppOpen", &AdNetworkAdmob::ShowAppOpen);
  registry.Add<AdNetworkAppLovin>("AdNetworkAppLovin")
      .Op("Initialize", &AdNetworkAppLovin::Initialize)
      .Op("RequestInterstitial", &AdNetworkAppLovin::RequestInterstitial)
      .Op("RequestRewardedAd", &AdNetworkAppLovin::RequestRewardedAd);

  // Panel and the scene subscription are left out because they are made while the game runs: Hide
  // fills Panel from resourcePath and empties it again, and OnEnable creates the subscription.
  registry.Add<InternetPanelManager>("InternetPanelManager")
      .Field("Visibility", &InternetPanelManager::Visibility)
      .Field("resourcePath", &InternetPanelManager::resourcePath)
      .Op("Initialize", &InternetPanelManager::Initialize)
      .Op("Hide", &InternetPanelManager::Hide);
  // No fields are needed, since InternetPanelManager::Initialize adds the watcher in code and sets
  // its callback; the timer and status start from the defaults in the class.
  registry.Add<CheckInternetOverTime>("CheckInternetOverTime");

  RegisterSceneAdComponents(registry);
}

// Each call resets the statics its own part owns; the last puts the standby flag back to true, so
// the cover shows again. A new static in this layer has to join one of them or it keeps its value
// across a reset. FirebaseManager::hasInitialized is not reset from here, because
// FirebaseManager::Initialize clears it itself.
void ResetAdsState() {
  ResetAnalyticsState();
  AdsManager::ResetStatics();
  ResetSceneAdComponents();
}

}  // namespace monetization
