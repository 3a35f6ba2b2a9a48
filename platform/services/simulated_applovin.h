// The simulated AppLovin mediation SDK: delays, fill rates and revenue from the profile,
// banners that refresh by themselves, every answer on the SDK's own thread.
#pragma once

#include <memory>
#include <thread>

#include "platform/services/applovin.h"
#include "platform/services/profile.h"
#include "platform/services/simulation.h"

namespace services {

class SimulatedDevice;

// Initialises only with an SDK key. A banner loads when created and again at every
// auto-refresh; ad information names the profile's mediated network. Every request (a load,
// a banner's creation and each refresh) is logged with the request settings it goes out
// with, every show with the time after which the player may close the ad.
class SimulatedAppLovin final : public AppLovin {
 public:
  static constexpr int kNetworkErrorCode = 2;
  static constexpr int kNotReadyCode = 5;  // shown with no ad ready, or over another ad

  SimulatedAppLovin(const AppLovinProfile& profile, const SimulatedDevice& device,
                    SimulationContext context);
  ~SimulatedAppLovin() override;
  SimulatedAppLovin(const SimulatedAppLovin&) = delete;
  SimulatedAppLovin& operator=(const SimulatedAppLovin&) = delete;

  void SetTestDeviceAdvertisingIds(const std::vector<std::string>& ids) override;
  void SetVerboseLogging(bool verbose) override;
  void SetIsAgeRestrictedUser(bool restricted) override;
  void SetIsChildDirected(bool childDirected) override;
  void SetMaxAdContentRating(AdContentRating rating) override;
  void SetHasUserConsent(bool consent) override;
  void SetSdkKey(const std::string& sdkKey) override;
  void InitializeSdk(const std::vector<std::string>& adUnits) override;
  bool IsInitialized() const override;
  engine::Subscription OnSdkInitialized(std::function<void()> listener) override;

  void CreateBanner(const std::string& adUnit, MaxBannerPosition position) override;
  void StartBannerAutoRefresh(const std::string& adUnit) override;
  void SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                               const std::string& value) override;
  void SetBannerBackgroundColor(const std::string& adUnit, engine::Color color) override;
  void SetBannerWidth(const std::string& adUnit, float width) override;
  void ShowBanner(const std::string& adUnit) override;
  void HideBanner(const std::string& adUnit) override;
  void DestroyBanner(const std::string& adUnit) override;
  engine::Subscription OnBannerEvents(MaxBannerEvents events) override;

  void LoadInterstitial(const std::string& adUnit) override;
  bool IsInterstitialReady(const std::string& adUnit) const override;
  void ShowInterstitial(const std::string& adUnit, const std::string& placement,
                        const std::string& customData) override;
  engine::Subscription OnInterstitialEvents(MaxFullScreenEvents events) override;

  void LoadRewardedAd(const std::string& adUnit) override;
  bool IsRewardedAdReady(const std::string& adUnit) const override;
  void ShowRewardedAd(const std::string& adUnit, const std::string& placement,
                      const std::string& customData) override;
  engine::Subscription OnRewardedEvents(MaxFullScreenEvents events) override;

  void Tick(double now);
  void Stop();
  std::thread::id threadId() const;
  // The user-consent flag as last set (empty before).
  std::optional<bool> hasUserConsent() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace services
