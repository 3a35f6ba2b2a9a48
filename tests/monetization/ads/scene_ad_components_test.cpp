// The designers' ad components: the banner switch, the rewarded-ad button target, the app-open
// standby cover and the ad test panel.
#include "monetization/ads/scene_ad_components.h"

#include <gtest/gtest.h>

#include "platform/engine/particles.h"
#include "platform/engine/ui.h"
#include "tests/monetization/ads/ads_fixture.h"

namespace {

using ads_test::AdsTest;
using ads_test::RememberConsent;

// The same text is loaded under two scene names below, so the second load makes a new cover while
// the flag on the ads manager carries over.
constexpr const char* kStandby = R"({"objects": [
  {"id": "cover", "name": "Standby", "components": [{"type": "AppOpenStandby"}]}
]})";

// The cover's state for the run is AppOpenFirstTime on the ads manager, not on the cover. A touch
// before one second must change neither the cover nor the flag.
TEST_F(AdsTest, TheStandbyCoverGoesAtTheFirstTouchAfterOneSecondForTheWholeRun) {
  Start(R"(, "AppOpenFirstTime": true)");
  tw().LoadSceneText("Menu", kStandby);
  auto& cover = tw().Object("Standby");
  tw().StepSeconds(0.5);
  tw().FingerDown({100, 100});
  tw().Step();
  tw().FingerUp();
  tw().Step();
  EXPECT_TRUE(cover.activeSelf());
  EXPECT_TRUE(ads().AppOpenFirstTime);

  // With the 0.5 s and the two frames above, this passes 1.2 s, so the same touch that was ignored
  // before now counts.
  tw().StepSeconds(0.7);
  tw().FingerDown({100, 100});
  tw().Step();
  tw().FingerUp();
  EXPECT_FALSE(cover.activeSelf());
  EXPECT_FALSE(ads().AppOpenFirstTime);

  // The next scene's cover hides itself at once.
  tw().LoadSceneText("Kitchen", kStandby);
  // The test steps no frame and sends no touch after the load, so the cover has to go by the
  // cleared flag alone.
  EXPECT_EQ(tw()->Find("Standby"), nullptr);
}

// The enabled scene comes first, so the second pass has a visible banner to hide and a status that
// really changes from true to false.
TEST_F(AdsTest, TheBannerSwitchShowsOrHidesTheBannerWhenItsSceneStarts) {
  Start("", RememberConsent);
  StartUp(10);
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    tw().LoadSceneText(
        "Menu", std::string(R"({"objects": [{"id": "switch", "name": "Switch", "components": [
      {"type": "BannerController", "isBannerEnabled": )") +
                    (enabled ? "true" : "false") + "}]}]}");
    EXPECT_EQ(ads().BannerStatus, enabled);
  }
  // One call over both passes: neither the start-up nor the scene with the switch off may ask for
  // the banner.
  EXPECT_EQ(Count("applovin", "ShowBanner"), 1u);
}

TEST_F(AdsTest, TheRewardedButtonRaisesItsTargetsOnlyWhenTheRewardIsEarned) {
  for (bool earn : {true, false}) {
    SCOPED_TRACE(earn);
    // Set before Start so that the services of this pass begin with the wanted outcome.
    profile.applovin.earnReward = earn;
    Start("", RememberConsent);
    StartUp(10);
    // The prize does not play on awake, so only the Play target can start it, and it loops, so it
    // is still playing when checked 5 s after the ad was called.
    tw().LoadSceneText("Shop", R"({"objects": [
      {"id": "prize", "name": "Prize", "components": [{"type": "ParticleSystem", "playOnAwake": false, "loop": true}]},
      {"id": "button", "name": "WatchButton", "components": [
        {"type": "RewardedAdAdapter", "PlacementName": "Shop_Prize",
         "OnRewardComplete": [{"target": {"ref": "prize", "type": "ParticleSystem"}, "op": "Play"}]}]},
      {"id": "bare", "name": "BareButton", "components": [
        {"type": "RewardedAdAdapter", "PlacementName": "Shop_Bare"}]}
    ]})");
    auto& adapter = *tw().Object("WatchButton").GetComponent<monetization::RewardedAdAdapter>();
    adapter.CallRewardedAd();
    tw().StepSeconds(5);
    EXPECT_EQ(tw().Object("Prize").GetComponent<engine::ParticleSystem>()->isPlaying(), earn);
    // No targets: the ad still plays and nothing else happens.
    tw().Object("BareButton").GetComponent<monetization::RewardedAdAdapter>()->CallRewardedAd();
    // One call from each button. The expected number is 2 in both passes, so the count has to
    // begin again with each Start.
    EXPECT_EQ(Count("applovin", "ShowRewardedAd"), 2u);
    // Gives the second ad time to end before the next pass starts over.
    tw().StepSeconds(5);
  }
}

TEST_F(AdsTest, TheTestPanelCountsRewardsAndTurnsAutoShowOffOnceForThreeFingers) {
  Start("", [](engine::PrefStore& prefs) {
    RememberConsent(prefs);
    prefs.SetInt("FirstLaunch", 1);
  });
  StartUp(10);
  tw().LoadSceneText("Tests", R"({"objects": [
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
    {"id": "label", "name": "Counter", "parent": "canvas", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"id": "panel", "name": "Panel", "components": [{"type": "TestAds", "RewardCounter": {"ref": "label", "type": "Text"}}]}
  ]})");
  EXPECT_TRUE(ads().BannerStatus);  // the panel shows the banner when it starts
  auto& panel = *tw().Object("Panel").GetComponent<monetization::TestAds>();
  panel.ShowRewarded();
  tw().StepSeconds(5);
  EXPECT_EQ(panel.rewardCount, 1);
  // The panel reaches this label through its RewardCounter reference, so the text has to follow
  // rewardCount.
  EXPECT_EQ(tw().Object("Counter").GetComponent<engine::Text>()->text, "Reward Count : 1");

  // Set by hand so that the panel's switch to false can be seen.
  admob().ShowAppOpenOnLoad = true;
  // Fingers 0, 1 and 2 go down at x = 100, 150 and 200 with no step between them, so the next
  // frame sees all three at once.
  for (int id = 0; id < 3; ++id) tw().FingerDown({100.0f + 50 * id, 100}, id);
  tw().Step();
  EXPECT_FALSE(admob().ShowAppOpenOnLoad);
  // Set again while the three fingers are still down: ten more frames of the same touch must leave
  // it alone.
  admob().ShowAppOpenOnLoad = true;
  tw().Step(10);
  EXPECT_TRUE(admob().ShowAppOpenOnLoad);  // once per panel
  for (int id = 0; id < 3; ++id) tw().FingerUp(id);
  tw().Step();
}

}  // namespace
