// Scene components that let designers use the ads manager without code: a banner switch, a
// rewarded-ad button target, a standby cover that re-arms the one-time app-open skip, and a
// test panel with one button per ad operation.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/object.h"

namespace engine {
class Registry;
class Text;
}  // namespace engine

namespace monetization {

// Shows or hides the banner when its scene starts.
class BannerController : public engine::Component {
 public:
  bool isBannerEnabled = false;
  void Start() override;
};

// A button's target: plays a rewarded ad and raises OnRewardComplete when it is earned.
class RewardedAdAdapter : public engine::Component {
 public:
  std::string PlacementName;
  std::vector<engine::PersistentCall> OnRewardComplete;
  void CallRewardedAd();
};

// A cover shown on the first scene of a run that carries one; a touch after the first second
// dismisses it for the rest of the run and makes the next loaded app-open ad skip once.
class AppOpenStandby : public engine::Component {
 public:
  static constexpr float kHoldSeconds = 1;
  static bool flag;  // true until dismissed, shared by every cover
  float timer = 0;

  void Start() override;
  void Update() override;
};

// The ad test panel.
class TestAds : public engine::Component {
 public:
  engine::Ref<engine::Text> RewardCounter;
  int rewardCount = 0;
  bool flag = false;  // three fingers have switched the app-open auto-show off

  void Start() override;
  void Update() override;

  void ShowInterstitial();
  void ShowRewarded();
  void BannerShow();
  void BannerHide();
  void BannerDestroy();
  void MrecShow();
  void MrecHide();
  void MrecDestroy();
  void ShowPrivacyPolicy();
  void ReloadScene();
};

void RegisterSceneAdComponents(engine::Registry& registry);
void ResetSceneAdComponents();

}  // namespace monetization
