// Next and back buttons: the press locks the button and hides its sprites, the hand-over
// goes through the loading scene `wait_val` seconds later, and the decoration scene's back
// button starts that scene over at once past its first stage.
#include "game/flow/nxt_btn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/loading_in_game.h"
#include "game/state/run.h"
#include "platform/engine/particles.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "tests/game/flow/flow_scenes.h"
#include "tests/support/game_world.h"

namespace {

// The step counter, which the drop steps (game/interaction) read as `TriggerScript::val`.
int& Steps(testing_support::TestWorld& tw) {
  // Gives a reference into this world's run, so tests can seed the counter as well as read it.
  return game::Run::Of(tw.world()).steps;
}

using flow_test::ActiveScene;
using game::LoadingInGame;

// A next button wired to nxt_fun(true), two sprites it hides, a sparkle and a cover.
constexpr const char* kNextScene = R"({"objects": [
  {"id": "canvas", "components": [{"type": "Canvas"}]},
  {"id": "next", "name": "NextButton", "parent": "canvas", "components": [
    {"type": "RectTransform", "sizeDelta": [200, 100]},
    {"type": "Image"},
    {"type": "Button",
     "onClick": [{"target": {"ref": "nav", "type": "nxt_btn"}, "op": "nxt_fun", "arg": true}]}]},
  {"id": "nav", "name": "Nav", "components": [{"type": "nxt_btn",
    "nxtbtn": {"ref": "next"}, "particle": {"ref": "sparkle"},
    "listofsp": [{"ref": "arrow"}, {"ref": "glow"}], "LoadingScreen": {"ref": "cover"},
    "wait_val": 1.5, "SceneName": "Scene4"}]},
  {"id": "sparkle", "name": "Sparkle", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
  {"id": "arrow", "name": "Arrow", "components": [{"type": "SpriteRenderer"}]},
  {"id": "glow", "name": "Glow", "components": [{"type": "SpriteRenderer"}]},
  {"id": "cover", "name": "Cover", "active": false}
]})";

class NxtBtn : public ::testing::Test {
 protected:
  // The targets are registered before any press, because the loading scene replaces a target
  // missing from the build list with the home page. "Scene4" is the button's SceneName and
  // "Scene6" the decoration scene.
  NxtBtn() {
    flow_test::AddHandOverScenes(tw, {"Scene4", "Scene6"});
    tw.LoadSceneText("Scene3", kNextScene);
  }
  // Looks the component up at each call, so it stays right after a test loads Scene3 again; a
  // stored reference would not.
  game::nxt_btn& nav() { return *tw.Object("Nav").GetComponent<game::nxt_btn>(); }
  engine::Button& button() { return *tw.Object("NextButton").GetComponent<engine::Button>(); }
  bool Sparkling() {
    return tw.Object("Sparkle").GetComponent<engine::ParticleSystem>()->isPlaying();
  }
  bool SpriteShown(const char* name) {
    return tw.Object(name).GetComponent<engine::SpriteRenderer>()->enabled();
  }

  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
};

TEST_F(NxtBtn, APressLocksTheButtonAndHandsOverThroughTheLoadingSceneLater) {
  EXPECT_EQ(game::nxt_btn::instance.get(), &nav());
  // The tween lasts 10 seconds, so finding it gone right after the tap shows that the press
  // stopped it and that it did not simply run out.
  tw->tweens().MoveLocalX(tw.Object("NextButton"), 3, {.duration = 10});
  Steps(tw) = 5;

  tw.Tap("NextButton");
  EXPECT_FALSE(button().interactable);
  EXPECT_FALSE(tw->tweens().IsTweening(tw.Object("NextButton")));
  EXPECT_FALSE(SpriteShown("Arrow"));
  EXPECT_FALSE(SpriteShown("Glow"));
  EXPECT_TRUE(Sparkling());
  EXPECT_EQ(Steps(tw), 0);
  // BackBtn takes the value of the press argument, which is true in this scene's onClick wiring.
  EXPECT_TRUE(nav().BackBtn);

  // A second press reaches nothing: the step counter the first one cleared stays put.
  Steps(tw) = 7;
  tw.Tap("NextButton");
  EXPECT_EQ(Steps(tw), 7);

  // With wait_val at 1.5, the scene must still be there at 1.2 seconds and be gone at 1.2 + 0.35 =
  // 1.55.
  tw.StepSeconds(1.2);
  EXPECT_EQ(ActiveScene(tw), "Scene3");
  tw.StepSeconds(0.35);
  EXPECT_EQ(ActiveScene(tw), "LoadingInGame");
  EXPECT_EQ(LoadingInGame::sceneToBeLoad(tw.world()), "Scene4");
  // The name alone could not reveal that the loading scene was loaded a second time, so its handle
  // is compared.
  const int handle = tw->scenes().activeScene().handle;
  tw.StepSeconds(1.0);
  EXPECT_EQ(tw->scenes().activeScene().handle, handle) << "a second hand-over started";
  // Together with the second above this makes 3.25 seconds in the loading scene, past its 3.1
  // second delay.
  tw.StepSeconds(2.25);
  EXPECT_EQ(ActiveScene(tw), "Scene4");
}

TEST_F(NxtBtn, EveryPressNameReachesTheButtonsSceneWhateverItsFlag) {
  struct Case {
    const char* op;
    bool flag;
  };
  for (const Case c : std::vector<Case>{{"nxt_fun", true},
                                        {"nxt_fun", false},
                                        {"BackBtnFun", true},
                                        {"nxt_funFunWait", false}}) {
    SCOPED_TRACE(std::string(c.op) + (c.flag ? "(true)" : "(false)"));
    // Each row needs a fresh Scene3, since the previous press locked the button and moved on to
    // the loading scene.
    tw.LoadScene("Scene3");
    // Overwrites the target left by the previous row; otherwise "Scene4" could be that row's
    // result.
    LoadingInGame::sceneToBeLoad(tw.world()) = "Selection";
    ASSERT_TRUE(nav().Call(c.op, c.flag));
    EXPECT_EQ(nav().BackBtn, c.flag);
    EXPECT_FALSE(button().interactable);
    tw.StepSeconds(1.6);
    EXPECT_EQ(ActiveScene(tw), "LoadingInGame");
    EXPECT_EQ(LoadingInGame::sceneToBeLoad(tw.world()), "Scene4");
  }
}

// At stage 2 the button ignores both its SceneName "Scene4" and the 1.5 second wait: one step
// later the loading scene is up with "Scene6" as its target. It still locks the button, hides the
// sprites and clears the steps, but plays no sparkle.
TEST_F(NxtBtn, DecorationBackButtonStartsTheSceneOverAtOncePastItsFirstStage) {
  game::Run::Of(tw.world()).decorationStage = 2;
  Steps(tw) = 3;
  nav().BackBtnFunFun(false);
  EXPECT_FALSE(button().interactable);
  EXPECT_FALSE(SpriteShown("Arrow"));
  EXPECT_FALSE(Sparkling());
  EXPECT_EQ(Steps(tw), 0);
  tw.Step();
  EXPECT_EQ(ActiveScene(tw), "LoadingInGame");
  EXPECT_EQ(LoadingInGame::sceneToBeLoad(tw.world()), "Scene6");
}

// At stage 1 the same method takes the ordinary path: sparkle, 1.5 second wait, then SceneName.
// Nothing has happened by 1.2 seconds, and the loading scene is up by 1.6.
TEST_F(NxtBtn, DecorationBackButtonInItsFirstStageWaitsLikeANextButton) {
  game::Run::Of(tw.world()).decorationStage = 1;
  Steps(tw) = 3;
  nav().BackBtnFunFun(true);
  EXPECT_TRUE(Sparkling());
  EXPECT_EQ(Steps(tw), 0);
  tw.StepSeconds(1.2);
  EXPECT_EQ(ActiveScene(tw), "Scene3");
  tw.StepSeconds(0.4);
  EXPECT_EQ(ActiveScene(tw), "LoadingInGame");
  EXPECT_EQ(LoadingInGame::sceneToBeLoad(tw.world()), "Scene4");
}

TEST_F(NxtBtn, BackFunShowsTheCoverAndLoadsNothing) {
  Steps(tw) = 4;
  nav().back_fun();
  EXPECT_TRUE(tw.Object("Cover").activeSelf());
  EXPECT_EQ(Steps(tw), 0);
  // Unlike the other presses, this one leaves the button usable.
  EXPECT_TRUE(button().interactable);
  // Five seconds exceed the 1.5 second wait plus the 3.1 second loading delay, 4.6 in all, so a
  // hand-over started by mistake would have shown itself.
  tw.StepSeconds(5);
  EXPECT_EQ(ActiveScene(tw), "Scene3");
}

TEST(NxtBtnSetup, WithoutAParticleTheHandOverStillHappensAndAMissingButtonIsReported) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  flow_test::AddHandOverScenes(tw, {"Scene8"});
  tw.LoadSceneText("Scene7", R"({"objects": [
    {"id": "nav", "name": "Nav", "components": [{"type": "nxt_btn", "wait_val": 0.5, "SceneName": "Scene8"}]}
  ]})");
  auto& nav = *tw.Object("Nav").GetComponent<game::nxt_btn>();
  std::vector<std::string> problems;
  nav.CheckSetup(problems);
  // The list holds the button alone, so a missing particle does not count as a setup problem.
  EXPECT_EQ(problems, std::vector<std::string>{"nxtbtn is not set"});

  // The missing button is logged and the press carries on, so the hand-over still follows after
  // 0.5 seconds.
  nav.nxt_fun(false);
  EXPECT_TRUE(tw->log().Contains("nxtbtn is not set"));
  tw.StepSeconds(0.6);
  EXPECT_EQ(ActiveScene(tw), "LoadingInGame");
  EXPECT_EQ(LoadingInGame::sceneToBeLoad(tw.world()), "Scene8");
}

}  // namespace
