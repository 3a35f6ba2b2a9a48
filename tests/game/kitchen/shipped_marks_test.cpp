// The marks a child's run leaves on the shipped kitchen, played through taps and drags: the
// fruit picked in the ingredients is the fruit on the finished cake, the oven turns a raw
// cake into a risen baked one that leaves its tin, the hand moves on to the arrow or tick once
// a choice is made, and the whisk can be taken while it slides in.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/interaction/hint_hand.h"
#include "game/interaction/trigger_script.h"
#include "game/state/run.h"
#include "platform/engine/animator.h"
#include "platform/engine/drawing.h"
#include "platform/engine/prefs.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using json = nlohmann::json;

class KitchenMarks : public ::testing::Test {
 protected:
  // A later launch at the home page: the game manager, the ads and the sound are up.
  void SetUp() override {
    world_.emplace(testing_support::GameServicedOptions({.assets = DOVRENNA_SOURCE_ASSETS}));
    tw()->prefs().SetInt("PrivacyPolicy", 1);
    tw().LoadScene("Startup");
    ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 10));
  }
  testing_support::TestWorld& tw() { return world_->tw(); }
  game::Run& run() { return game::Run::Of(tw().world()); }
  std::string Scene() { return tw()->scenes().activeScene().name; }
  // Opens `scene` and plays `steps` (its walkthrough unless given).
  void Play(const std::string& scene, std::optional<json> steps = {}) {
    tw().LoadScene(scene);
    const auto status = tw().RunScript(steps ? *steps : testing_support::ShippedWalkthrough(scene));
    ASSERT_TRUE(status.done()) << scene << ": " << status.message;
  }
  const engine::Sprite* SpriteOf(const char* object) {
    return tw().Object(object).GetComponent<engine::SpriteRenderer>()->sprite;
  }
  // Any object of the scene by name, shown or not.
  engine::GameObject& Any(const std::string& name) {
    for (const auto& object : tw()->objects())
      if (object->alive() && object->name() == name) return *object;
    throw std::runtime_error("no object named " + name);
  }
  game::HintHand& Hint() {
    for (const auto& object : tw()->objects())
      if (auto* hint = object->GetComponent<game::HintHand>(); hint && object->alive())
        return *hint;
    throw std::runtime_error("the scene has no hint hand");
  }

  std::optional<testing_support::ServicedWorld> world_;
};

// Whatever fruit the child picks, it is the fruit on the decorated cake that goes into the
// box and the album; a cake reached without a pick has no fruit on it.
TEST_F(KitchenMarks, TheFruitPickedIsTheFruitOnTheFinishedCake) {
  struct Case {
    const char* button;  // the fruit tapped in the ingredients; none: the scene is skipped
    int fruit;
    const char* cake;  // the finished cake's picture for the chocolate cake
  };
  for (const Case& c :
       {Case{"BananaButton", 1, "Scene6Cake1_Fruit1"},
        Case{"CherryButton", 3, "Scene6Cake1_Fruit3"},
        Case{"StrawberryButton", 0, "Scene6Cake1_Fruit0"}, Case{nullptr, -1, "Scene6Cake1"}}) {
    SCOPED_TRACE(c.cake);
    run().NewCake();
    run().cake = 1;
    if (c.button) {
      json steps = testing_support::ShippedWalkthrough("Scene4");
      for (auto& step : steps)
        if (step.value("tap", "") == "StrawberryButton") step["tap"] = c.button;
      Play("Scene4", steps);
      EXPECT_EQ(run().fruit, c.fruit);
    }
    Play("Scene6");
    ASSERT_NE(run().cakeLayers[0], nullptr);
    EXPECT_EQ(run().cakeLayers[0]->name, c.cake);
  }
}

// The oven bakes what came in raw: a flat, glossy batter in its tin becomes a risen, browned
// cake, and the tin stays in the oven while the cake goes onto the plate.
TEST_F(KitchenMarks, TheOvenTurnsARawCakeIntoABakedOneThatLeavesItsTin) {
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kind);
    run().NewCake();
    run().cake = kind;
    tw().LoadScene("Scene5");
    tw().Step(2);
    EXPECT_TRUE(tw()->Find("Batter0"));  // the raw top
    EXPECT_FALSE(tw()->Find("BakedTop"));
    // Every step but the wait for the hand-over, which comes 5 s after the plate.
    json steps = testing_support::ShippedWalkthrough("Scene5");
    steps.erase(steps.size() - 1);
    const auto status = tw().RunScript(steps);
    ASSERT_TRUE(status.done()) << status.message;
    tw().StepSeconds(0.5);
    // Raw and baked differ at a glance: the crust is darker than the raw batter by far.
    const engine::Sprite* raw =
        tw()->resources().FindSprite("Scene5Batter" + std::to_string(kind) + "_0");
    const engine::Sprite* baked = SpriteOf("BakedTop");
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(baked->name, "Scene5BakedTop" + std::to_string(kind));
    const auto light = [](const engine::Sprite& s) {
      const auto drawing = engine::ParsePicture(s.picture).drawing;
      const engine::Color c = drawing.layers.front().color;
      return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    };
    EXPECT_GT(light(*raw) - light(*baked), 0.2f);
    EXPECT_FALSE(Any("Batter0").activeSelf());
    // The cake is on the plate, the tin in the oven.
    const auto x = [&](const char* name) { return tw().Object(name).transform().position().x; };
    EXPECT_NEAR(x("Cake"), x("CakePlate"), 0.5f);
    EXPECT_NEAR(x("CakeTinFront"), x("OvenInside"), 0.5f);
  }
}

// Once a choice is made, the hand leaves the choices for what confirms them, within a moment of
// it becoming possible, and points at nothing while nothing can be done.
TEST_F(KitchenMarks, TheHandMovesOnToTheArrowOrTickOnceAChoiceIsMade) {
  struct Case {
    const char* scene;
    const char* first;   // what the hand shows first
    const char* choice;  // the tap that makes the choice
    const char* next;    // what it shows next
  };
  for (const Case& c : {Case{"Scene6", "ShapeOption0", "ShapeOption2", "NextButton"},
                        Case{"Scene7", "BoxDesign0", "BoxDesign3", "BoxOkButton"},
                        Case{"Scene3", "MachineOnButton", "MachineOnButton", "MachineOffButton"}}) {
    SCOPED_TRACE(c.scene);
    tw().LoadScene(c.scene);
    auto& hint = Hint();
    ASSERT_TRUE(tw().StepUntil([&] { return hint.pointing() != nullptr; }, 60 * 6));
    EXPECT_EQ(hint.pointing()->name(), c.first);
    // However low its target, the hand and its tap stay above the banner's strip.
    tw().Step();
    const engine::Rect low = tw()->ui().ScreenRectOf(hint.gameObject());
    EXPECT_GE(low.y - game::HintHand::kTapDip, 50.0f) << "by " << c.first;
    tw().Tap(c.choice);
    // Usable: the hand is there within 1.5 s.
    ASSERT_TRUE(tw().StepUntil([&] { return game::HintHand::Usable(Any(c.next)); }, 60 * 8));
    int frames = 0;
    while ((!hint.pointing() || hint.pointing()->name() != c.next) && frames < 90) {
      tw().Step();
      ++frames;
    }
    ASSERT_NE(hint.pointing(), nullptr);
    EXPECT_EQ(hint.pointing()->name(), c.next);
    // Drawn by the thing it points at: its fingertip just under the target's centre.
    const engine::Rect at = tw()->ui().ScreenRectOf(tw().Object(c.next));
    const engine::Rect hand = tw()->ui().ScreenRectOf(hint.gameObject());
    EXPECT_LT(std::abs(hand.center().x - at.center().x), 60.0f);
    EXPECT_LT(at.center().y - (hand.y + hand.height), 30.0f);
    EXPECT_GT(at.center().y, hand.center().y);
  }
}

// The whisk slides in to the bowl; a finger can take it on the way. Let go over nothing, it
// slides on to its place; dropped on the bowl mid-slide, it mixes there.
TEST_F(KitchenMarks, TheWhiskCanBeTakenWhileItSlidesIn) {
  for (const bool dropOnBowl : {false, true}) {
    SCOPED_TRACE(dropOnBowl ? "dropped on the bowl" : "let go over the table");
    tw().LoadScene("Scene4");
    tw().Step(2);
    game::TriggerScript::val(tw().world()) = 6;  // every ingredient is in: the whisk comes
    tw().StepSeconds(2.5);                       // half-way along its 1 s slide
    auto& whisk = tw().Object("Whisk");
    const float midway = whisk.transform().localPosition.x;
    ASSERT_GT(midway, 4.0f);
    ASSERT_LT(midway, 12.0f);
    const engine::Vector2 start = tw().ScreenPointOf("Whisk");
    tw().FingerDown(start);
    tw().Step();
    const engine::Vector2 to =
        dropOnBowl ? tw().ScreenPointOf("WhiskZone") : start + engine::Vector2{-90, -60};
    for (int i = 1; i <= 20; ++i) {
      tw().FingerDown(start + (to - start) * (static_cast<float>(i) / 20));
      tw().Step();
    }
    tw().FingerUp();
    tw().StepSeconds(1);
    if (dropOnBowl) {
      EXPECT_NEAR(whisk.transform().localPosition.x, 0.9f, 1e-3f);  // where the bowl puts it
      // The drop counted, and the scene saw it: the whisk is to leave once it has mixed.
      EXPECT_EQ(game::TriggerScript::val(tw().world()), 9);
      EXPECT_TRUE(tw().Object("MixingBowl").GetComponent<engine::Animator>()->currentState() ==
                  "Mix");
    } else {
      EXPECT_NEAR(whisk.transform().localPosition.x, 3.38f, 1e-3f);  // on to its place
      EXPECT_NEAR(whisk.transform().localPosition.y, 2.35f, 1e-3f);
    }
  }
}

}  // namespace
