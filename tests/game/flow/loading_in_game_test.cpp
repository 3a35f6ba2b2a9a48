// The loading scene: game time restored on entry, the target opened 3.1 s after it starts
// (the home page for a target missing from the build list), and the target kept from one
// hand-over to the next.
#include "game/flow/loading_in_game.h"

#include <gtest/gtest.h>

#include <string>

#include "game/flow/static_ref.h"
#include "platform/engine/world.h"
#include "tests/game/flow/flow_scenes.h"
#include "tests/support/game_world.h"

namespace {

using flow_test::ActiveScene;
using game::LoadingInGame;

// Follows one hand-over path throughout: a test writes the target into sceneToBeLoad for its
// world, loads the loading scene, steps the clock and reads the active scene's name. The target
// has to be written before the load, and it stays in place for later hand-overs. Steps of 3.0 and
// then 0.2 seconds bracket the 3.1 second delay from both sides; other tests jump straight to 3.2.
// The scenes are registered first, since a target outside the build list takes the home page
// route.
TEST(LoadingInGame, OpensItsTarget3_1SecondsAfterStartingEvenWhenEnteredPaused) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  flow_test::AddHandOverScenes(tw, {"Scene5"});
  LoadingInGame::sceneToBeLoad(tw.world()) = "Scene5";
  tw->time().SetTimeScale(0);

  tw.LoadScene("LoadingInGame");
  EXPECT_FLOAT_EQ(tw->time().timeScale(), 1);
  tw.StepSeconds(3.0);
  EXPECT_EQ(ActiveScene(tw), "LoadingInGame");
  tw.StepSeconds(0.2);
  EXPECT_EQ(ActiveScene(tw), "Scene5");
}

TEST(LoadingInGame, OpensSelectionFirstThenTheLastTargetWhenNoneIsWritten) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  flow_test::AddHandOverScenes(tw, {"Selection", "Scene7"});

  // No target has been written in this new world, so the initial one, "Selection", is used.
  tw.LoadScene("LoadingInGame");
  tw.StepSeconds(3.2);
  EXPECT_EQ(ActiveScene(tw), "Selection");

  LoadingInGame::sceneToBeLoad(tw.world()) = "Scene7";
  tw.LoadScene("LoadingInGame");
  tw.StepSeconds(3.2);
  EXPECT_EQ(ActiveScene(tw), "Scene7");

  // Again nothing is written, so the hand-over must still use "Scene7": opening a target does not
  // clear it.
  tw.LoadScene("LoadingInGame");
  tw.StepSeconds(3.2);
  EXPECT_EQ(ActiveScene(tw), "Scene7");
}

TEST(LoadingInGame, ATargetMissingFromTheBuildListIsReportedAndTheHomePageOpensInstead) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  flow_test::AddHandOverScenes(tw, {"HomePage"});
  LoadingInGame::sceneToBeLoad(tw.world()) = "Scnee4";

  tw.LoadScene("LoadingInGame");
  tw.StepSeconds(3.2);
  EXPECT_EQ(ActiveScene(tw), "HomePage");
  bool named = false;
  // The level is compared too, since finding the text alone would also accept a mere warning.
  for (const auto& line : tw->log().Lines())
    named = named || (line.level == engine::LogLevel::Error &&
                      line.text.find("'Scnee4' is not in the build list") != std::string::npos);
  EXPECT_TRUE(named);
}

TEST(LoadingInGame, HidesTheExitPanelOfABackKeyThatSurvivedTheLoad) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  flow_test::AddHandOverScenes(tw, {"Selection"});
  tw.LoadSceneText("Scene2", R"({"objects": [
    {"id": "back", "name": "Back", "components": [{"type": "StaticRef", "ExitPanal": {"ref": "exit"}}]},
    {"id": "exit", "name": "ExitPanel", "parent": "back", "active": false}
  ]})");
  // Keeps the back key alive through the load. The panel is its child, so it has to come along for
  // the loading scene to have something to hide.
  tw->DontDestroyOnLoad(tw.Object("Back"));
  tw.PressBack();
  ASSERT_TRUE(tw.Object("ExitPanel").activeSelf());
  ASSERT_FLOAT_EQ(tw->time().timeScale(), 0);

  tw.LoadScene("LoadingInGame");
  // Reached through the surviving component's own field, as Find would not return an inactive
  // panel.
  EXPECT_FALSE(game::StaticRef::instnace->ExitPanal->activeSelf());
  EXPECT_FLOAT_EQ(tw->time().timeScale(), 1);
}

}  // namespace
