// The AppLovin adapter: a mediation SDK serving banners, interstitials and rewarded ads by ad
// unit. It answers false to every query until its SDK is initialised (and for the whole run
// when start-up skipped it), retries a failed full-screen load once after 2 s, and hands its
// events to the main thread through the dispatcher, except the banner click and the
// load-failure retry tests, which run on the SDK's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "monetization/ads/ad_network_base.h"
#include "platform/engine/world.h"
#include "platform/services/applovin.h"

namespace monetization {

class AdNetworkAppLovin : public AdNetworkBase {
 public:
  std::string BannerID, InterstitialID, RewardedID, AppopenID;
  // Read and cleared on the SDK's thread by a failed load, set again by a ready query.
  std::atomic<bool> reqInterstitialOnFail{true};
  std::atomic<bool> reqRewardedOnFail{true};
  bool bannerCreated = false;
  bool bannerLoaded = false;

  static constexpr float kFirstRewardedDelay = 5;
  static constexpr float kRetryDelay = 2;
  static constexpr float kHalfBannerWidth = 320;

  void Initialize() override;
  bool HasInterstitial(bool doRequest) override;
  bool HasRewarded(bool doRequest) override;

  bool HasBanner();
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void InitializeBannerAds();

  void ShowInterstitial();
  void ShowRewardedAd();

  // Reached by delayed invocation by name.
  void RequestInterstitial();
  void RequestRewardedAd();

  void OnDisable() override;

 private:
  void OnSdkInitialized();
  services::AppLovin* sdk();
  // The banner that `banner` numbered is still the one there (state lock held).
  bool IsCurrentBanner(std::uint64_t banner) const;

  engine::Subscription initialized_, banner_, interstitial_, rewarded_;
  std::uint64_t bannerGeneration_ = 0;  // numbers each banner made
};

}  // namespace monetization
