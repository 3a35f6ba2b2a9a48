// The loading screen's ads: shown, it brings up its panel, asks for an interstitial break and
// half a second later for the MREC; hidden, it takes the MREC away again.
#include "screens/loading_disable.h"

#include <gtest/gtest.h>

#include "game/flow/game_manager.h"
#include "game/interaction/trigger_script.h"
#include "monetization/ads/ads_manager.h"
#include "tests/startup/startup_fixture.h"

namespace {

using screens::LoadingDisable;

// Both loading screens start inactive, so the component's work on being shown begins when a test
// activates them. The panels are children of the first screen and inactive themselves, so one
// appears only if its parent is shown and the component picks it.
constexpr const char* kScene = R"({"objects": [
  {"id": "game", "name": "GameManager", "components": [{"type": "GameManager"}]},
  {"id": "ads", "name": "AdsManager", "components": [{"type": "AdsManager"}]},
  {"id": "loading", "name": "LoadingScreen", "active": false, "components": [
    {"type": "LoadingDisable", "Panels": [{"ref": "first"}, {"ref": "second"}]}]},
  {"id": "first", "name": "FirstPanel", "parent": "loading", "active": false},
  {"id": "second", "name": "SecondPanel", "parent": "loading", "active": false},
  {"id": "bare", "name": "BareLoadingScreen", "active": false, "components": [
    {"type": "LoadingDisable"}]}
]})";

class LoadingDisableTest : public startup_test::StartupTest {
 protected:
  // With the policy already accepted the launch starts monetization without a tap, and the test
  // scene is loaded after that.
  void SetUp() override {
    Launch({}, /*policyAccepted=*/true);
    tw().LoadSceneText("Scene4", kScene);
  }
  // Walks the whole object list because the screens are still inactive when a test asks for them.
  // Destroyed objects are skipped, and a missing name throws, as a reference cannot be null.
  engine::GameObject& Screen(const char* name) {
    for (const auto& o : tw()->objects())
      if (o->alive() && o->name() == name) return *o;
    throw std::runtime_error(std::string("no object ") + name);
  }
  // Reads what the game has asked for, not whether an ad is on screen.
  bool MrecWanted() { return monetization::AdsManager::Instance->MrecStatus; }
};

TEST_F(LoadingDisableTest, ShowingAsksForABreakAndTheMrecAndHidingTakesTheMrecAway) {
  // Any non-zero start value would do; it makes the reset to 0 visible.
  game::TriggerScript::val(tw().world()) = 4;
  engine::GameObject& screen = Screen("LoadingScreen");
  screen.SetActive(true);
  auto* loading = screen.GetComponent<LoadingDisable>();
  EXPECT_EQ(LoadingDisable::instance.get(), loading);
  EXPECT_EQ(Pref("LoadingEnabled"), 1);
  EXPECT_EQ(game::TriggerScript::val(tw().world()), 0);
  EXPECT_TRUE(Shown("FirstPanel"));
  EXPECT_FALSE(Shown("SecondPanel"));
  EXPECT_EQ(loading->Cache.get(), &tw().Object("FirstPanel"));
  EXPECT_EQ(game::GameManager::Instance->AfterCallingInterstatialads, 1);  // the break's style

  // The two steps bracket the half-second delay: not yet wanted at 0.4 s, wanted at 0.6 s.
  tw().StepSeconds(0.4);
  EXPECT_FALSE(MrecWanted());
  tw().StepSeconds(0.2);
  EXPECT_TRUE(MrecWanted());

  // No frame is stepped before the checks, so hiding must take effect within the SetActive call.
  screen.SetActive(false);
  EXPECT_FALSE(MrecWanted());
  EXPECT_EQ(Pref("LoadingEnabled"), 0);
}

TEST_F(LoadingDisableTest, AScreenHiddenBeforeTheMrecIsDueBringsNoMrec) {
  engine::GameObject& screen = Screen("LoadingScreen");
  screen.SetActive(true);
  tw().StepSeconds(0.2);
  screen.SetActive(false);
  // 0.2 s shown plus 0.4 s hidden makes 0.6 s, beyond the 0.5 s delay, so a request that survived
  // hiding would show up here.
  tw().StepSeconds(0.4);  // past the moment the MREC was due
  EXPECT_FALSE(MrecWanted());
  tw().StepSeconds(2);
  EXPECT_FALSE(MrecWanted());
}

TEST_F(LoadingDisableTest, AScreenWithoutPanelsSaysSoAndStillShowsTheMrec) {
  // An empty panel list is logged but does not cut the rest short: the preference is still set and
  // the MREC still follows.
  Screen("BareLoadingScreen").SetActive(true);
  EXPECT_TRUE(tw()->log().Contains("Panels is empty"));
  EXPECT_EQ(Pref("LoadingEnabled"), 1);
  tw().StepSeconds(0.6);
  EXPECT_TRUE(MrecWanted());
}

}  // namespace
