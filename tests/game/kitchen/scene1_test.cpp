// The cake choice: the run's cake (five kinds, never the sixth) and customer drawn at every
// start and shown in the bubble, the tap that bursts it and leaves for "Scene2", and slots that
// are missing.
#include "game/kitchen/scene1.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/flow/loading_in_game.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "tests/game/flow/flow_scenes.h"
#include "tests/support/game_world.h"

namespace {

using game::Scene1;
using json = nlohmann::json;

// Six cake pictures, as the decoration scene keeps them (the choice uses the first five), and
// the bursts' sound.
void AddAssets(testing_support::TestWorld& tw) {
  // The names Cake0 to Cake5 must match listofcake_sp in ChoiceScene, and a test adds them to its
  // world before loading that scene.
  for (int kind = 0; kind < 6; ++kind)
    tw.resources().AddSprite({.name = "Cake" + std::to_string(kind)});
  tw.resources().AddClip({.name = "Ding", .length = 0.5f});
}

// The bubble's cake, the bubble with its button, the pulsing hint, two bursts and two sounds,
// two customers; `things` overrides the slot list.
json ChoiceScene(json things = nullptr) {
  // A null argument selects the full list. A list that merely contains null slots is an array, so
  // it is used as given.
  if (things.is_null())
    things = json::parse(R"([{"ref": "cake"}, {"ref": "bubble"}, null, {"ref": "pulse"},
                             {"ref": "confetti"}, {"ref": "pop"}, {"ref": "sparkle"}, {"ref": "chime"}])");
  // The bubble starts inactive and both customers start active, so a visible bubble and a single
  // visible customer can only result from the controller's start.
  json scene = json::parse(R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "bubble", "name": "Bubble", "active": false, "parent": "canvas", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 300]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "choice", "type": "Scene1"}, "op": "bubble_click"}]}]},
    {"id": "cake", "name": "BubbleCake", "components": [{"type": "SpriteRenderer"}]},
    {"id": "pulse", "name": "Pulse", "components": [{"type": "Scale_script", "scale_pos": [1.1, 1.1]}]},
    {"id": "confetti", "name": "Confetti", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
    {"id": "sparkle", "name": "Sparkle", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
    {"id": "pop", "name": "Pop", "components": [{"type": "AudioSource", "playOnAwake": false, "clip": "Ding"}]},
    {"id": "chime", "name": "Chime", "components": [{"type": "AudioSource", "playOnAwake": false, "clip": "Ding"}]},
    {"id": "girl", "name": "Girl"},
    {"id": "boy", "name": "Boy"},
    {"id": "choice", "name": "Choice", "components": [{"type": "Scene1",
      "listofcake_sp": ["Cake0", "Cake1", "Cake2", "Cake3", "Cake4", "Cake5"],
      "listofchar": [{"ref": "girl"}, {"ref": "boy"}]}]}
  ]})");
  // Relies on the controller being the last object and Scene1 its first component; an object added
  // after it would receive the slots instead.
  scene["objects"].back()["components"][0]["listofthings"] = things;
  return scene;
}

class CakeChoice : public ::testing::Test {
 protected:
  // The world member is already built when this body runs, so assets and the scenes for the
  // hand-over are in place before a test loads the choice.
  CakeChoice() {
    AddAssets(tw);
    flow_test::AddHandOverScenes(tw, {"Scene2"});
  }
  bool Shown(const char* name) { return tw->Find(name) != nullptr; }
  // Particles are asked for first. An object without them must carry an AudioSource, since that
  // pointer is used unchecked.
  bool Playing(const char* name) {
    auto& o = tw.Object(name);
    if (auto* p = o.GetComponent<engine::ParticleSystem>()) return p->isPlaying();
    return o.GetComponent<engine::AudioSource>()->isPlaying();
  }
  bool Logged(const std::string& text) {
    // The whole line must match, including outer spaces such as those in " Scene 1 start ".
    for (const auto& line : tw->log().Lines())
      if (line.text == text) return true;
    return false;
  }

  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
};

TEST_F(CakeChoice, EveryStartDrawsOneOfFiveCakesAndOneOfTwoCustomersAndShowsThem) {
  std::set<int> cakes, customers;
  // 12 seeds with 10 visits each give 120 draws, enough that five cakes and two customers can all
  // be expected to turn up in the sets.
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    // Each seed gets a world of its own, so the fixture's world stays unused until the log checks
    // at the end.
    testing_support::TestWorld run(testing_support::GameWorldOptions({.seed = seed}));
    AddAssets(run);
    // Coming back to the scene draws again.
    for (int visit = 0; visit < 10; ++visit) {
      run.LoadScene("Selection", ChoiceScene());
      SCOPED_TRACE("seed " + std::to_string(seed) + " visit " + std::to_string(visit));
      // These assertions end the test on a bad value before it is used to build a sprite name
      // below.
      ASSERT_GE(Scene1::cake_value(run.world()), 0);
      ASSERT_LT(Scene1::cake_value(run.world()), 5);
      ASSERT_TRUE(Scene1::char_value(run.world()) == 0 || Scene1::char_value(run.world()) == 1);
      cakes.insert(Scene1::cake_value(run.world()));
      customers.insert(Scene1::char_value(run.world()));
      EXPECT_EQ(
          run.Object("BubbleCake").GetComponent<engine::SpriteRenderer>()->sprite,
          run.resources().FindSprite("Cake" + std::to_string(Scene1::cake_value(run.world()))));
      // Find returns null for the customer who is hidden, so the two checks together demand that
      // exactly the drawn one is shown.
      EXPECT_EQ(run->Find("Girl") != nullptr, Scene1::char_value(run.world()) == 0);
      EXPECT_EQ(run->Find("Boy") != nullptr, Scene1::char_value(run.world()) == 1);
      EXPECT_NE(run->Find("Bubble"), nullptr);
    }
  }
  // Equality covers both directions: each of the five kinds came up, and kind 5, although its
  // picture is in the list, did not.
  EXPECT_EQ(cakes, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(customers, (std::set<int>{0, 1}));

  // Logged reads the fixture's world, so the scene has to be loaded there too; the worlds of the
  // loop kept their own logs.
  tw.LoadScene("Selection", ChoiceScene());
  EXPECT_TRUE(Logged(" Scene 1 start "));
  EXPECT_TRUE(Logged("Cake_value= " + std::to_string(Scene1::cake_value(tw.world()))));
}

TEST_F(CakeChoice, TheTapBurstsTheBubbleAndGoesToScene2ASecondLater) {
  tw.LoadScene("Selection", ChoiceScene());
  tw.Step();
  // Proves that the pulse was running, as stopping it would otherwise test nothing.
  ASSERT_TRUE(tw->tweens().IsTweening(tw.Object("Pulse")));
  // The burst plays in full even when the pulse has stopped already.
  tw->tweens().Stop(tw.Object("Pulse"));

  // The tap reaches bubble_click through the button's onClick entry, so the wiring in the scene is
  // tested as well.
  tw.Tap("Bubble");
  for (const char* part : {"Confetti", "Sparkle", "Pop", "Chime"})
    EXPECT_TRUE(Playing(part)) << part;
  EXPECT_FALSE(tw->tweens().IsTweening(tw.Object("Pulse")));
  // The two waits bracket the delay: at 0.9 seconds the choice is still active, and at 1.05
  // seconds it has been left.
  tw.StepSeconds(0.9);
  EXPECT_EQ(flow_test::ActiveScene(tw), "Selection");
  tw.StepSeconds(0.15);
  // The choice does not open Scene2 directly. LoadingInGame becomes active first and holds the
  // name of the scene to load next.
  EXPECT_EQ(flow_test::ActiveScene(tw), "LoadingInGame");
  EXPECT_EQ(game::LoadingInGame::sceneToBeLoad(tw.world()), "Scene2");
}

TEST_F(CakeChoice, AMissingSlotIsNamedByTheCheckAndOnlyItsPartIsSkipped) {
  // Slot 4 is gone and slot 5 holds an object without a sound.
  tw.LoadScene("Selection", ChoiceScene(json::parse(R"([{"ref": "cake"}, {"ref": "bubble"}, null,
      {"ref": "pulse"}, null, {"ref": "girl"}, {"ref": "sparkle"}, {"ref": "chime"}])")));
  std::vector<std::string> problems;
  tw.Object("Choice").GetComponent<Scene1>()->CheckSetup(problems);
  // Slot 2 is null here too but is not reported, so the check treats it as optional. An empty slot
  // and an object lacking the needed component get different messages.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "listofthings slot 4 (confetti) is empty (it needs a ParticleSystem)",
                          "listofthings slot 5 (pop) has no AudioSource"}));

  tw.Tap("Bubble");
  // Slots 6 and 7 come after the two bad ones, so their playing shows that the tap carries on past
  // a skipped part.
  EXPECT_TRUE(Playing("Sparkle"));
  EXPECT_TRUE(Playing("Chime"));
  EXPECT_TRUE(Logged("Scene1 on 'Choice': listofthings slot 4 is empty; skipped"));
  // Leaving for the next scene must not depend on the missing parts, so the change is still
  // expected after the one-second delay.
  tw.StepSeconds(1.1);
  EXPECT_EQ(flow_test::ActiveScene(tw), "LoadingInGame");
}

}  // namespace
