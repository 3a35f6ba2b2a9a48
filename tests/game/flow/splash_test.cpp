// The title screen: its start-up writes, and the tap-to-continue prompt that goes on by
// itself after 5 s or at once on a tap.
#include "game/flow/splash.h"

#include <gtest/gtest.h>

#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "tests/game/flow/flow_scenes.h"
#include "tests/support/game_world.h"

namespace {

using flow_test::ActiveScene;

// The prompt starts hidden, and its button calls TapToContinue_Func, the same method the timeout
// invokes, so both ways on share one path.
constexpr const char* kTitleScene = R"({"objects": [
  {"id": "title", "name": "Title", "components": [{"type": "Splash", "Scene_name": "HomePage",
    "TapToContinue_Obj": {"ref": "tap"}, "Bar_Obj_01": {"ref": "bar1"}, "Bar_Obj_02": {"ref": "bar2"}}]},
  {"id": "canvas", "components": [{"type": "Canvas"}]},
  {"id": "tap", "name": "TapToContinue", "parent": "canvas", "active": false, "components": [
    {"type": "RectTransform", "sizeDelta": [400, 100]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": {"ref": "title", "type": "Splash"}, "op": "TapToContinue_Func"}]}]},
  {"id": "bar1", "name": "Bar1"},
  {"id": "bar2", "name": "Bar2"}
]})";

// HomePage is registered as an empty scene because it is the target of every hand-over here.
class SplashTest : public ::testing::Test {
 protected:
  SplashTest() {
    tw->scenes().AddScene("HomePage", nlohmann::json::parse(R"({"objects": []})"));
    // Both settings are seeded before the title scene loads, with values that start-up must
    // change: 0 becomes 1 and 4 becomes 0.
    tw->prefs().SetInt("PersonalizedAds", 0);
    tw->prefs().SetInt("AdmobInitialization_Counter", 4);
    tw.LoadSceneText("Title", kTitleScene);
  }
  game::Splash& splash() { return *tw.Object("Title").GetComponent<game::Splash>(); }
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
};

TEST_F(SplashTest, StartingResetsTheAdSettingsAndKeepsTheScreenAwake) {
  EXPECT_EQ(tw->prefs().GetInt("PersonalizedAds"), 1);
  EXPECT_EQ(tw->prefs().GetInt("AdmobInitialization_Counter"), 0);
  EXPECT_TRUE(tw->screenNeverSleeps());
}

// The extra second before the prompt shows where the 5 s count begins. At 4.9 s after the prompt
// the scene is already 5.9 s old and still active; at 5.1 s it has gone.
TEST_F(SplashTest, ThePromptContinuesByItselfFiveSecondsAfterItAppears) {
  tw.StepSeconds(1);
  splash().Enabling_TapToContinue();
  EXPECT_TRUE(tw.Object("TapToContinue").activeSelf());
  EXPECT_EQ(tw->Find("Bar1"), nullptr);
  EXPECT_EQ(tw->Find("Bar2"), nullptr);
  tw.StepSeconds(4.9);
  EXPECT_EQ(ActiveScene(tw), "Title");
  tw.StepSeconds(0.2);
  EXPECT_EQ(ActiveScene(tw), "HomePage");
  EXPECT_TRUE(tw->log().Contains("Title"));
}

TEST_F(SplashTest, ATapContinuesAtOnceAndCancelsTheTimeout) {
  splash().Enabling_TapToContinue();
  tw.StepSeconds(2);
  tw.Tap("TapToContinue");
  // The pending timeout must be gone after the tap, or the same method could run a second time.
  EXPECT_FALSE(splash().IsInvoking("TapToContinue_Func"));
  // A load is only requested by the tap. The active scene changes during the next frame, hence the
  // Step before the last check.
  EXPECT_TRUE(tw->scenes().loadPending());
  tw.Step();
  EXPECT_EQ(ActiveScene(tw), "HomePage");
}

// This path needs neither the prompt nor the timeout: a single frame after the call HomePage is
// active.
TEST_F(SplashTest, SplashAnimeGoesStraightToItsScene) {
  splash().splash_anime();
  tw.Step();
  EXPECT_EQ(ActiveScene(tw), "HomePage");
  EXPECT_TRUE(tw->log().Contains("Title"));
}

}  // namespace
