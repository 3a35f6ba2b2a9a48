// The shipped ads manager's child-directed mode holds interstitials back at the start of a
// launch: none in its first minute of game time, none before the kitchen has been visited.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "monetization/ads/ads_manager.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using monetization::AdsManager;

TEST(FamilyAds, NoInterstitialBeforeAMinuteHasPassedAndThePlayHasBegun) {
  struct Case {
    const char* name;
    bool kitchen;  // the kitchen's first scene is visited from the home page
    double until;  // game time the check is made at
    bool offered;
  };
  for (const Case& c :
       {Case{"home page, early", false, 30, false},
        Case{"home page, after a minute", false, 70, false},
        Case{"kitchen, early", true, 30, false}, Case{"kitchen, after a minute", true, 70, true}}) {
    SCOPED_TRACE(c.name);
    testing_support::ServicedWorld world(
        testing_support::GameServicedOptions({.assets = DOVRENNA_SOURCE_ASSETS}));
    auto& tw = world.tw();
    tw->prefs().SetInt("PrivacyPolicy", 1);
    tw.LoadScene("Startup");
    ASSERT_TRUE(tw.StepUntil([&] { return tw->scenes().activeScene().name == "HomePage"; }, 600));
    if (c.kitchen) tw.LoadScene("Selection");
    ASSERT_TRUE(tw.StepUntil([&] { return tw->time().time() >= c.until; }, 60 * 80));
    AdsManager& ads = *AdsManager::Instance;
    ASSERT_TRUE(ads.HasInterstitialFixed()) << "an interstitial is loaded";
    EXPECT_EQ(ads.HasInterstitial(), c.offered);
    const auto shown = [&] {
      return world.events().Count("applovin", "ShowInterstitial") +
             world.events().Count("admob", "ShowInterstitialAd");
    };
    const std::size_t before = shown();
    bool closed = false;
    ads.ShowInterstitials([&] { closed = true; }, "test");
    tw.StepSeconds(4);
    EXPECT_EQ(shown(), before + (c.offered ? 1 : 0));
    EXPECT_EQ(closed, c.offered);

    // The rewarded interstitial ignores the pacing, not the hold: held, it shows nothing and
    // leaves no reward waiting for some later close.
    ASSERT_TRUE(tw.StepUntil([&] { return ads.HasInterstitialFixed(); }, 600));
    int rewards = 0;
    ads.ShowInterstitial([&] { ++rewards; }, "test reward");
    EXPECT_EQ(ads.InterstitialType() == monetization::AdFormat::RewardedInt, c.offered);
    tw.StepSeconds(4);
    EXPECT_EQ(shown(), before + (c.offered ? 2 : 0));
    ads.InvokeReward();  // an unrelated close
    EXPECT_EQ(rewards, c.offered ? 1 : 0);
  }
}

TEST(FamilyAds, APlaySceneOutsideTheBuildListIsReported) {
  testing_support::TestWorld tw(
      testing_support::GameWorldOptions({.assets = DOVRENNA_SOURCE_ASSETS}));
  tw.LoadSceneText("Check", R"({"objects": [{"id": "ads", "components": [
    {"type": "AdsManager", "IsForFamily": true, "PlayScenes": ["Scene2", "Kitchen"]}]}]})");
  std::vector<std::string> problems;
  tw.Object("ads").GetComponent<AdsManager>()->CheckSetup(problems);
  EXPECT_EQ(problems,
            std::vector<std::string>{R"("PlayScenes": "Kitchen" is not in the build list)"});
}

}  // namespace
