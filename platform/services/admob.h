// The Admob ad SDK as the game's adapter uses it: initialisation, banner and medium-rectangle
// views, and interstitial, rewarded and app-open ads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/world.h"
#include "platform/services/ad_content_rating.h"

namespace services {

struct AdError {
  int code = 0;
  std::string message;
};

enum class AdPrecision { Unknown, Estimated, PublisherProvided, Precise };

// What one paid impression earned, in millionths of the currency.
struct AdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode;
  AdPrecision precision = AdPrecision::Unknown;
};

struct AdReward {
  std::string type;
  double amount = 0;
};

// One ad request; every load takes a fresh one, so consent changes apply from the next load.
struct AdRequest {
  std::map<std::string, std::string> extras;  // e.g. "npa" = "1" for non-personalised ads
};

struct AdSize {
  static constexpr int kFullWidth = -1;  // the screen's width
  int width = 0;                         // density-independent pixels
  int height = 0;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

enum class AppState { Foreground, Background };

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight };

struct BannerViewEvents {
  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onLoadFailed;
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onClicked;
};

struct FullScreenAdEvents {
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onImpressionRecorded;
  std::function<void()> onClicked;
  std::function<void()> onOpened;  // full-screen content opened
  std::function<void()> onClosed;  // full-screen content closed
  std::function<void(const AdError&)> onFailedToShow;
};

// A banner or medium-rectangle view. New views are visible: they appear when their ad
// loads unless hidden. A destroyed view raises no more events.
class AdmobBannerView {
 public:
  virtual ~AdmobBannerView() = default;
  virtual void SetEvents(BannerViewEvents events) = 0;
  virtual void Load(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

// A loaded full-screen ad: shown once at most.
class AdmobFullScreenAd {
 public:
  virtual ~AdmobFullScreenAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void SetEvents(FullScreenAdEvents events) = 0;
  virtual void Destroy() = 0;
};

class AdmobInterstitialAd : public AdmobFullScreenAd {
 public:
  virtual void Show() = 0;
};

class AdmobRewardedAd : public AdmobFullScreenAd {
 public:
  // `onUserEarnedReward` is called when the player has watched enough to earn the reward.
  virtual void Show(std::function<void(const AdReward&)> onUserEarnedReward) = 0;
};

class AdmobAppOpenAd : public AdmobFullScreenAd {
 public:
  virtual void Show() = 0;
};

// A load's answer: an ad, or no ad and the error.
template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

// Events arrive on the SDK's own threads unless SetRaiseAdEventsOnMainThread(true) is set;
// the adapter hands them to the main-thread dispatcher itself.
class Admob {
 public:
  virtual ~Admob() = default;

  // The global request configuration: every later request carries it.
  virtual void SetTagForUnderAgeOfConsent(bool tag) = 0;
  virtual void SetTagForChildDirectedTreatment(bool tag) = 0;
  virtual void SetMaxAdContentRating(AdContentRating rating) = 0;
  virtual void SetRaiseAdEventsOnMainThread(bool onMainThread) = 0;
  virtual void Initialize(std::function<void()> onComplete) = 0;
  // Foreground and background changes of the app.
  virtual engine::Subscription OnAppStateChanged(std::function<void(AppState)> listener) = 0;

  // The anchored adaptive banner size for the current orientation at `width` (or kFullWidth).
  virtual AdSize AnchoredAdaptiveBannerSize(int width) const = 0;
  virtual std::shared_ptr<AdmobBannerView> CreateBannerView(const std::string& adUnit, AdSize size,
                                                            AdPosition position) = 0;

  virtual void LoadInterstitialAd(const std::string& adUnit, const AdRequest& request,
                                  AdLoadCallback<AdmobInterstitialAd> onLoaded) = 0;
  virtual void LoadRewardedAd(const std::string& adUnit, const AdRequest& request,
                              AdLoadCallback<AdmobRewardedAd> onLoaded) = 0;
  virtual void LoadAppOpenAd(const std::string& adUnit, ScreenOrientation orientation,
                             const AdRequest& request, AdLoadCallback<AdmobAppOpenAd> onLoaded) = 0;
};

}  // namespace services
