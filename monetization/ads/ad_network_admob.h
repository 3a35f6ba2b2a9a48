// The Admob adapter: owns the SDK's banner and MREC views and its interstitial, rewarded and
// app-open ads, loads them with the manager's ad units, shows them when the manager decides,
// reloads after use, and hands every SDK event to the main thread through the dispatcher —
// except three small handlings done at once on the SDK's thread under the manager's state
// lock (a banner's failed load clearing the loaded flag, a click pushing the app-open timer,
// an app-open ad opening).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "monetization/ads/ad_network_base.h"
#include "platform/engine/event.h"
#include "platform/engine/world.h"
#include "platform/services/admob.h"

namespace monetization {

class AdNetworkAdmob : public AdNetworkBase {
 public:
  // Raised on the main thread when an app-open ad has closed (after the next one is asked
  // for, before the banners come back); the game manager passes it on to the game.
  static inline engine::Event AppOpenCompleted;

  std::shared_ptr<services::AdmobBannerView> bannerView;
  std::shared_ptr<services::AdmobBannerView> mrecView;
  std::shared_ptr<services::AdmobInterstitialAd> interstitialAd;
  std::shared_ptr<services::AdmobRewardedAd> rewardedAd;
  std::shared_ptr<services::AdmobAppOpenAd> appOpenAd;

  // Written on the SDK's thread when an app-open ad opens.
  std::atomic<bool> m_IsShowingAppOpenAd{false};
  bool BannerStatus = false;
  // Cleared on the SDK's thread when a banner fails to load.
  std::atomic<bool> BannerStatusAdombIsloaded{false};
  bool LoadingAppOpen = false;
  bool ShowAppOpenOnLoad = false;
  std::string bannerAdUnit, mrecAdUnit, interAdUnitId, rewardAdUnitId, appopenAdUnit;
  int RequestCount = 0;

  static constexpr int kHalfBannerWidth = 320;
  static constexpr int kMrecWidth = 300;
  static constexpr int kMrecHeight = 250;
  static constexpr float kFirstRewardedDelay = 6;

  void Initialize() override;
  bool HasInterstitial(bool doRequest) override;
  bool HasRewarded(bool doRequest) override;

  services::AdRequest CreateAdRequest();

  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void ShowMREC();
  void HideMREC();
  void DestroyMREC();

  void ShowInterstitial();
  void ShowRewardedAd();
  void RequestRewardedAd();
  void RequestAppOpenAd();
  void ShowAppOpen();

  void OnDestroy() override;

 private:
  void OnInitializationComplete();
  void RequestBanner();
  void RequestMREC();
  void RequestInterstitial();
  void DestroyAppOpen();
  services::Admob* sdk();

  // What one full-screen format adds to the load path the three share.
  struct FullScreenFormat;
  // Drops the ad in `slot`, has `askSdk` start the SDK's load of a new one and, on the main
  // thread, keeps it and listens to its events.
  template <class Ad, class AskSdk>
  void LoadFullScreen(std::shared_ptr<Ad> AdNetworkAdmob::*slot, FullScreenFormat format,
                      AskSdk askSdk);

  engine::Subscription appState_;
};

}  // namespace monetization
