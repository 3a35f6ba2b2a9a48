// The simulated Admob SDK: delays, fill rates and revenue from the profile, full-screen ads as
// overlays, banners as boxes, every answer on the SDK's own thread.
#pragma once

#include <memory>
#include <thread>

#include "platform/services/admob.h"
#include "platform/services/profile.h"
#include "platform/services/simulation.h"

namespace services {

class SimulatedDevice;

// Loads answer after each format's latency and are filled at its fill rate, drawn from the
// run's seed at the call so runs repeat; no ad comes while the device is offline. Every load
// is logged with the global request configuration it goes out with, every show with the time
// after which the player may close the ad.
class SimulatedAdmob final : public Admob {
 public:
  // Errors of loads that are not the profile's no-fill error.
  static constexpr int kNotInitializedCode = 0;
  static constexpr int kNetworkErrorCode = 2;
  static constexpr int kShowErrorCode = 4;

  SimulatedAdmob(const AdmobProfile& profile, const SimulatedDevice& device,
                 SimulationContext context);
  ~SimulatedAdmob() override;
  SimulatedAdmob(const SimulatedAdmob&) = delete;
  SimulatedAdmob& operator=(const SimulatedAdmob&) = delete;

  void SetTagForUnderAgeOfConsent(bool tag) override;
  void SetTagForChildDirectedTreatment(bool tag) override;
  void SetMaxAdContentRating(AdContentRating rating) override;
  void SetRaiseAdEventsOnMainThread(bool onMainThread) override;
  void Initialize(std::function<void()> onComplete) override;
  engine::Subscription OnAppStateChanged(std::function<void(AppState)> listener) override;
  AdSize AnchoredAdaptiveBannerSize(int width) const override;
  std::shared_ptr<AdmobBannerView> CreateBannerView(const std::string& adUnit, AdSize size,
                                                    AdPosition position) override;
  void LoadInterstitialAd(const std::string& adUnit, const AdRequest& request,
                          AdLoadCallback<AdmobInterstitialAd> onLoaded) override;
  void LoadRewardedAd(const std::string& adUnit, const AdRequest& request,
                      AdLoadCallback<AdmobRewardedAd> onLoaded) override;
  void LoadAppOpenAd(const std::string& adUnit, ScreenOrientation orientation,
                     const AdRequest& request, AdLoadCallback<AdmobAppOpenAd> onLoaded) override;

  // The host reports the app going to the background and back (world thread).
  void ReportAppState(AppState state);
  void Tick(double now);
  void Stop();

  bool initialized() const;
  std::thread::id threadId() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace services
