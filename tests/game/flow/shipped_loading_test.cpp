// The project's loading scene, as the shipped game has it: its word and picture, and the
// hand-over to its target.
#include <gtest/gtest.h>

#include "game/flow/loading_in_game.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "tests/support/game_world.h"

namespace {

TEST(LoadingInGame, TheProjectsLoadingSceneShowsItsWordAndHandsOver) {
  testing_support::TestWorld tw{
      testing_support::GameWorldOptions({.assets = DOVRENNA_SOURCE_ASSETS})};
  game::LoadingInGame::sceneToBeLoad(tw.world()) = "Startup";
  tw.LoadScene("LoadingInGame");
  EXPECT_EQ(tw.Object("LoadingText").GetComponent<engine::Text>()->text, "Loading...");
  ASSERT_NE(tw.Object("LoadingPicture").GetComponent<engine::Image>()->sprite, nullptr);
  tw.StepSeconds(3.2);
  EXPECT_EQ(tw->scenes().activeScene().name, "Startup");
}

}  // namespace
