// The banner switch, the rewarded-ad button target, the app-open standby cover and the ad
// test panel.
#include "monetization/ads/scene_ad_components.h"

#include "monetization/ads/ads_manager.h"
#include "platform/engine/input.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace monetization {

// Turns scene events and button presses into calls on the ads manager. The components reach it
// through Manager(), which reads the instance afresh at each use and returns null after a warning,
// so callers can skip their ad call. Rewarded ads answer later through a callback that holds a Ref
// to the component and checks it for null. The standby flag is static and outlives a scene, while
// the timer, the reward count and the test panel's flag belong to one component.
bool AppOpenStandby::flag = true;

namespace {

// The live manager; a scene without one logs why its ad buttons do nothing.
AdsManager* Manager(engine::World& world, const char* who) {
  auto* manager = AdsManager::Instance.get();
  if (manager == nullptr) world.log().Warning(std::string(who) + ": no ads manager");
  return manager;
}

}  // namespace

void BannerController::Start() {
  auto* ads = Manager(world(), "BannerController");
  if (ads == nullptr) return;
  if (isBannerEnabled)
    ads->ShowBanner();
  else
    ads->HideBanner();
}

void RewardedAdAdapter::CallRewardedAd() {
  auto* ads = Manager(world(), "RewardedAdAdapter");
  if (ads == nullptr) return;
  // The reward can arrive after this component is gone, so the callback looks it up again through
  // the Ref instead of capturing this.
  engine::Ref<RewardedAdAdapter> self(this);
  ads->ShowRewarded(
      [self] {
        if (auto* adapter = self.get())
          for (const auto& call : adapter->OnRewardComplete) call.Invoke();
      },
      PlacementName);
}

// After a dismissal, covers in later scenes switch themselves off here.
void AppOpenStandby::Start() { gameObject().SetActive(flag); }

void AppOpenStandby::Update() {
  timer += world().time().unscaledDeltaTime();
  // Unscaled time keeps the clock running while the game is paused. A touch in the first second is
  // ignored, but a finger still down when the timer goes from 0.99 to 1.01 dismisses the cover.
  if (!flag || world().input().touchCount() == 0 || timer <= kHoldSeconds) return;
  // Set before the manager is looked up, so the dismissal holds even in a scene without one.
  flag = false;
  gameObject().SetActive(false);
  if (auto* ads = Manager(world(), "AppOpenStandby")) ads->AppOpenFirstTime = false;
}

void TestAds::Start() { BannerShow(); }

void TestAds::Update() {
  if (world().input().touchCount() < 3 || flag) return;
  // Set first, so a missing manager is warned about once and not on every frame the fingers stay
  // down.
  flag = true;
  if (auto* ads = Manager(world(), "TestAds")) ads->SetAppOpenAutoShow(false);
}

void TestAds::ShowInterstitial() {
  if (auto* ads = Manager(world(), "TestAds")) ads->ShowInterstitials([] {}, "TestAds");
}

void TestAds::ShowRewarded() {
  auto* ads = Manager(world(), "TestAds");
  if (ads == nullptr) return;
  engine::Ref<TestAds> self(this);
  ads->ShowRewarded(
      [self] {
        auto* panel = self.get();
        if (panel == nullptr) return;
        // Counted before the label is looked up, so a panel without a label still keeps its total.
        ++panel->rewardCount;
        if (auto* label = panel->RewardCounter.get())
          label->text = "Reward Count : " + std::to_string(panel->rewardCount);
      },
      "TestAds_Count");
}

void TestAds::BannerShow() {
  if (auto* ads = Manager(world(), "TestAds")) ads->ShowBanner();
}
void TestAds::BannerHide() {
  if (auto* ads = Manager(world(), "TestAds")) ads->HideBanner();
}
void TestAds::BannerDestroy() {
  if (auto* ads = Manager(world(), "TestAds")) ads->DestroyBanner();
}
void TestAds::MrecShow() {
  if (auto* ads = Manager(world(), "TestAds")) ads->ShowMREC();
}
void TestAds::MrecHide() {
  if (auto* ads = Manager(world(), "TestAds")) ads->HideMREC();
}
void TestAds::MrecDestroy() {
  if (auto* ads = Manager(world(), "TestAds")) ads->DestroyMREC();
}
void TestAds::ShowPrivacyPolicy() {
  if (auto* ads = Manager(world(), "TestAds")) ads->VisitPrivacyPolicy();
}
// Reloading does not reset statics, so a standby cover dismissed earlier stays off in the reloaded
// scene.
void TestAds::ReloadScene() { world().scenes().LoadScene(world().scenes().activeScene().buildIndex); }

void RegisterSceneAdComponents(engine::Registry& registry) {
  registry.Add<BannerController>("BannerController")
      .Field("isBannerEnabled", &BannerController::isBannerEnabled);
  registry.Add<RewardedAdAdapter>("RewardedAdAdapter")
      .Field("PlacementName", &RewardedAdAdapter::PlacementName)
      .Field("OnRewardComplete", &RewardedAdAdapter::OnRewardComplete)
      .Op("CallRewardedAd", &RewardedAdAdapter::CallRewardedAd);
  registry.Add<AppOpenStandby>("AppOpenStandby");
  registry.Add<TestAds>("TestAds")
      .Field("RewardCounter", &TestAds::RewardCounter)
      .Op("ShowInterstitial", &TestAds::ShowInterstitial)
      .Op("ShowRewarded", &TestAds::ShowRewarded)
      .Op("BannerShow", &TestAds::BannerShow)
      .Op("BannerHide", &TestAds::BannerHide)
      .Op("BannerDestroy", &TestAds::BannerDestroy)
      .Op("MrecShow", &TestAds::MrecShow)
      .Op("MrecHide", &TestAds::MrecHide)
      .Op("MrecDestroy", &TestAds::MrecDestroy)
      .Op("ShowPrivacyPolicy", &TestAds::ShowPrivacyPolicy)
      .Op("ReloadScene", &TestAds::ReloadScene);
}

void ResetSceneAdComponents() { AppOpenStandby::flag = true; }

}  // namespace monetization
