// The ads manager: the one facade of the advertising layer. It lives from the start-up scene to
// the end of the run, brings up consent, both ad networks and analytics in a fixed order with
// one-second real-time waits, keeps the remote ad settings, and decides which network shows
// each interstitial, rewarded ad, banner, medium rectangle and app-open ad, paced by two
// game-time timers.
//
// Threads: everything runs on the main thread except OnAppStateChanged (it only enqueues) and
// the few handlings the adapters do on an SDK thread, which go through OnSdkThread: it holds
// the manager's state lock, which every banner and MREC operation on the main thread holds
// too, so an SDK thread never sees half a banner change.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "monetization/ads/ads_remote_settings.h"
#include "monetization/base/ad_types.h"
#include "monetization/consent/consent_ads_link.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/services/admob.h"
#include "platform/services/applovin.h"

namespace monetization {

class AdNetworkAdmob;
class AdNetworkAppLovin;
class AdmobConsentController;
class InternetPanelManager;
class FetchAdsRemoteSettings;

class AdsManager : public engine::Component, public ConsentAdsLink {
 public:
  using Action = std::function<void()>;
  using BannerWidth = monetization::BannerWidth;

  static constexpr const char* Version = "3.0.0";
  static engine::Ref<AdsManager> Instance;

  // Child-directed mode (IsForFamily): requests tagged for children and under the age of
  // consent, ads rated for general audiences, no app-open ads, and no interstitial in the
  // first minute of a launch or before one of the PlayScenes has been active.
  static constexpr services::AdContentRating kFamilyContentRating = services::AdContentRating::G;
  static constexpr float kFamilyInterstitialHold = 60;  // game seconds from the launch

  // Set in the scene.
  bool SkipFirstAppopen = true;
  bool IsForFamily = false;
  std::vector<std::string> PlayScenes;  // the scenes of the play itself (the kitchen)
  bool TestAds = false;
  engine::Ref<AdNetworkAdmob> Admob;
  engine::Ref<AdNetworkAppLovin> Applovin;
  engine::Ref<AdmobConsentController> ConsentSettings;
  engine::Ref<InternetPanelManager> InternetPanel;
  engine::Ref<FetchAdsRemoteSettings> RemoteConfig;
  std::string AppID;
  std::string BannerID, MrecID, InterstitialID, RewardedID, AppOpenID;
  std::string MaxSDKKey;  // a secret of the studio's account: never logged
  std::string MaxBanner, MaxInterstitial, MaxRewarded, MaxAppopen;
  engine::Color BannerBgColor{0, 0, 0, 1};
  BannerWidth BannerSize = BannerWidth::Full;
  AdScreenPosition BannerPos = AdScreenPosition::Bottom;
  AdScreenPosition MrecPos = AdScreenPosition::BottomLeft;
  std::string PrivacyPolicy, Termsofuse;
  bool AppOpenFirstTime = false;

  // Run time.
  bool BannerStatus = false;  // the game wants the banner shown
  bool MrecStatus = false;    // the game wants the MREC shown
  bool BannerWasActive = false;
  Action OnMaxBannerLoaded, OnMaxBannerFailed;
  Action OnRewardComplete, OnRewardCompleteOnInter;
  float InterstitialTimer = 0;  // game time; open when now is past it
  // Game time; pushed from SDK threads by ad clicks, so atomic.
  std::atomic<float> AppOpenTimer{0};
  static constexpr int NextAppOpenDelay = 1;
  float RamSize = -1;
  bool Initialized = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // A page address that is set must be one the system may open.
  void CheckSetup(std::vector<std::string>& problems) const override;

  // Start-up: once, after the privacy policy is accepted.
  void Initialize_AdNetworks();
  engine::Routine Initialize_Routine();

  // The current remote settings: the cache, else "RemoteValues", else the defaults (stored).
  static AdsRemoteSettings RemoteSettings(engine::World& world);
  // Caches and stores them; every later reader, in this run and the next, sees them.
  static void SetRemoteSettings(engine::World& world, const AdsRemoteSettings& value);

  // Interstitials.
  void ShowInterstitials(Action onReward, const std::string& placementName);
  // The rewarded interstitial: shown whatever the pacing, but not while the family hold
  // keeps interstitials back; then it ends at once, shown to nobody, and leaves nothing
  // pending (no reward, the timer as it was).
  void ShowInterstitial(Action onReward, const std::string& placementName);
  bool HasInterstitial();
  bool HasInterstitialFixed();
  void ExtendInterstitialTime();
  void ResetInterstitialTime();
  AdFormat InterstitialType() const;

  // Rewarded ads.
  void ShowRewarded(Action UserReward, const std::string& placementName);
  bool HasRewarded();
  bool HasAnyRewarded();
  // The adapters' report that an interstitial closed or a reward was earned.
  void InvokeReward();

  // Banners and the MREC.
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void RepositionBanner(AdScreenPosition pos, BannerWidth width);
  services::MaxBannerPosition MaxBannerPos() const;
  void ShowMREC();
  void HideMREC();
  void DestroyMREC();
  void RepositionMREC(AdScreenPosition newPos);
  void HideAllBanners();
  void ResumeAllBanners();

  // App-open ads.
  void SetAppOpenAutoShow(bool value) override;
  // Any thread.
  void OnAppStateChanged(services::AppState state);
  // Main thread, or an SDK thread through OnSdkThread.
  void ExtendAppOpenTime();

  // Consent, links and the device.
  static void ApplyConsentSettings(engine::World& world);
  void ApplyConsentSettings() override { ApplyConsentSettings(world()); }
  AdmobConsentController* ConsentController() override;
  void VisitPrivacyPolicy();
  void VisitTermsofUse();
  float Ram();
  static std::optional<std::string> GetAdvertisingID(engine::World& world);

  // Game time now, as the timers count it.
  float Now() const;

  // Main thread: holds the state the SDK-thread handlings share (banners, MREC, app-open).
  static std::unique_lock<std::recursive_mutex> LockState();
  // Any thread: runs `work` with the live manager under the state lock; nothing when there is
  // none (not made yet, or destroyed).
  static void OnSdkThread(const std::function<void(AdsManager&)>& work);

  // Back to a new program: no manager, no cached settings.
  static void ResetStatics();

 private:
  engine::Routine WaitForInternet(float wait);
  engine::Routine Gather_Consent();
  bool MaxShouldInitialize();
  void ReportAnalytics();
  void ShowInterstitialAttempt();
  void PaceFullScreenShow();
  void AppOpenAttempt();
  bool FirstLaunch();
  bool TimerOpen(float timer) const { return Now() > timer; }
  bool FamilyHoldsInterstitials() const;

  bool playBegun_ = false;  // one of the PlayScenes has been active in this launch
  engine::Subscription sceneChanges_;

  static std::optional<AdsRemoteSettings> remoteSettings_;
  static std::recursive_mutex stateLock_;
  static AdsManager* sdkView_;  // the live manager as SDK threads see it, under stateLock_
};

// The remote-settings fetcher: one fetch of the remote configuration per start-up; a
// successful answer's "AdsSettings" replaces the ad settings.
class FetchAdsRemoteSettings : public engine::Component {
 public:
  bool hasInitialized = false;

  void Initialize();
  // Ignores null-like texts ("", "{}"); anything else becomes the new settings.
  void ParseData(const std::string& data);
  void OnDestroy() override;

 private:
  engine::Subscription fetched_;
};

}  // namespace monetization
