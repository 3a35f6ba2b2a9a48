// The AppLovin mediation SDK as the game's adapter uses it: settings, initialisation, banners
// and interstitial and rewarded ads, all by ad unit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/services/ad_content_rating.h"

namespace services {

struct MaxAdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;     // "BANNER", "INTER", "REWARDED"
  std::string networkName;  // the network that served the ad
  std::string placement;
  double revenue = 0;  // US dollars
  std::string revenuePrecision;
};

struct MaxErrorInfo {
  int code = 0;
  std::string message;
};

struct MaxReward {
  std::string label;
  int amount = 0;
};

enum class MaxBannerPosition {
  TopLeft,
  TopCenter,
  TopRight,
  Centered,
  CenterLeft,
  CenterRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

// Empty members are not listened to.
struct MaxBannerEvents {
  std::function<void(const std::string& adUnit, const MaxAdInfo&)> onLoaded;
  std::function<void(const std::string& adUnit, const MaxErrorInfo&)> onLoadFailed;
  std::function<void(const std::string& adUnit, const MaxAdInfo&)> onClicked;
  std::function<void(const std::string& adUnit, const MaxAdInfo&)> onRevenuePaid;
};

struct MaxFullScreenEvents {
  std::function<void(const std::string& adUnit, const MaxAdInfo&)> onLoaded;
  std::function<void(const std::string& adUnit, const MaxErrorInfo&)> onLoadFailed;
  std::function<void(const std::string& adUnit, const MaxAdInfo&)> onDisplayed;
  std::function<void(const std::string& adUnit, const MaxErrorInfo&, const MaxAdInfo&)>
      onDisplayFailed;
  std::function<void(const std::string& adUnit, const MaxAdInfo&)> onClicked;
  std::function<void(const std::string& adUnit, const MaxAdInfo&)> onHidden;
  std::function<void(const std::string& adUnit, const MaxAdInfo&)> onRevenuePaid;
  // Rewarded ads only.
  std::function<void(const std::string& adUnit, const MaxReward&, const MaxAdInfo&)>
      onReceivedReward;
};

// One banner per ad unit, created hidden and refreshing by itself once auto-refresh is
// started. Events arrive on the SDK's threads, naming the ad unit; their ad information
// names the mediated network that served the ad.
class AppLovin {
 public:
  virtual ~AppLovin() = default;

  virtual void SetTestDeviceAdvertisingIds(const std::vector<std::string>& ids) = 0;
  virtual void SetVerboseLogging(bool verbose) = 0;
  // Request settings, global and valid before initialisation: every later request carries
  // them.
  virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
  virtual void SetIsChildDirected(bool childDirected) = 0;
  virtual void SetMaxAdContentRating(AdContentRating rating) = 0;
  // A global setting, valid before initialisation.
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual void SetSdkKey(const std::string& sdkKey) = 0;
  // Needs the SDK key; the initialised event follows.
  virtual void InitializeSdk(const std::vector<std::string>& adUnits) = 0;
  virtual bool IsInitialized() const = 0;
  virtual engine::Subscription OnSdkInitialized(std::function<void()> listener) = 0;

  virtual void CreateBanner(const std::string& adUnit, MaxBannerPosition position) = 0;
  virtual void StartBannerAutoRefresh(const std::string& adUnit) = 0;
  virtual void SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                       const std::string& value) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnit, engine::Color color) = 0;
  virtual void SetBannerWidth(const std::string& adUnit, float width) = 0;
  virtual void ShowBanner(const std::string& adUnit) = 0;
  virtual void HideBanner(const std::string& adUnit) = 0;
  virtual void DestroyBanner(const std::string& adUnit) = 0;
  virtual engine::Subscription OnBannerEvents(MaxBannerEvents events) = 0;

  virtual void LoadInterstitial(const std::string& adUnit) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnit) const = 0;
  virtual void ShowInterstitial(const std::string& adUnit, const std::string& placement = {},
                                const std::string& customData = {}) = 0;
  virtual engine::Subscription OnInterstitialEvents(MaxFullScreenEvents events) = 0;

  virtual void LoadRewardedAd(const std::string& adUnit) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnit) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnit, const std::string& placement = {},
                              const std::string& customData = {}) = 0;
  virtual engine::Subscription OnRewardedEvents(MaxFullScreenEvents events) = 0;
};

}  // namespace services
