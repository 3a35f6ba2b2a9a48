// The ingredients: the fruit button that counts once, the choice that reveals its pieces and
// then opens the milk stage, the eggs held unclickable until their stage, the butter hint that
// goes with the butter, the drop steps that call back, and the tool sliding at counts 6 and 8.
#include "game/kitchen/scene4.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/interaction/trigger_script.h"
#include "game/scenes/visual.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "tests/support/game_world.h"

namespace {

using game::s4btn;
using game::TriggerScript;
using json = nlohmann::json;

// Three fruits with their pieces (`pieces` of them), the milk, the butter and two eggs, held
// as the scene starts them: colliders and pulses off.
json IngredientScene(int pieces) {
  // Fruit1 is the one fruit with a button, and its click passes 1, so a choice made here picks
  // index 1 in the sprite and particle lists. The panel starts hidden and the milk, butter and egg
  // colliders start off, which makes each stage's opening visible.
  json scene = json::parse(R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "holder", "name": "fruitesObj", "parent": "canvas", "components": [
      {"type": "RectTransform", "sizeDelta": [160, 160]}, {"type": "Scale_script", "scale_pos": [1.1, 1.1]}]},
    {"id": "fruitButton", "name": "FruitButton", "parent": "holder", "components": [
      {"type": "RectTransform", "sizeDelta": [160, 160]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "bowl", "type": "s4btn"}, "op": "fruite_btn"}]}]},
    {"id": "panel", "name": "FruitPanel", "parent": "canvas", "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [900, 300]}]},
    {"id": "fruit1", "name": "Fruit1", "parent": "panel", "components": [
      {"type": "RectTransform", "sizeDelta": [160, 160]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "bowl", "type": "s4btn"}, "op": "btn_fun", "arg": 1}]}]},
    {"id": "milk", "name": "milkObj", "position": [-5, 0, 0], "components": [
      {"type": "BoxCollider", "enabled": false}, {"type": "Scale_script", "enabled": false, "scale_pos": [1.1, 1.1]}]},
    {"id": "butter", "name": "butterObj", "position": [-3, 0, 0], "components": [
      {"type": "BoxCollider", "enabled": false}, {"type": "Scale_script", "enabled": false, "scale_pos": [1.1, 1.1]}]},
    {"id": "egg1", "name": "Egg1", "position": [3, 0, 0], "components": [
      {"type": "BoxCollider", "enabled": false}, {"type": "Scale_script", "enabled": false, "scale_pos": [1.1, 1.1]}]},
    {"id": "egg2", "name": "Egg2", "position": [5, 0, 0], "components": [{"type": "BoxCollider", "enabled": false}]},
    {"id": "tray", "name": "Tray", "components": [{"type": "BoxCollider"}]},
    {"id": "milkHint", "name": "MilkHint", "active": false},
    {"id": "butterHint", "name": "ButterHint", "active": false},
    {"id": "eggHint", "name": "EggHint", "active": false},
    {"id": "look0", "name": "Look0", "components": [{"type": "SpriteRenderer"}]},
    {"id": "look1", "name": "Look1", "components": [{"type": "SpriteRenderer"}]},
    {"id": "look2", "name": "Look2", "components": [{"type": "SpriteRenderer"}]},
    {"id": "yum", "name": "Yum", "components": [{"type": "AudioSource", "clip": "Pop", "playOnAwake": false}]},
    {"id": "ready", "name": "Ready", "components": [{"type": "AudioSource", "clip": "Pop", "playOnAwake": false}]},
    {"id": "juice0", "name": "Juice0", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
    {"id": "juice1", "name": "Juice1", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
    {"id": "juice2", "name": "Juice2", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
    {"id": "bowl", "name": "Bowl", "components": [{"type": "s4btn",
      "fruiteObj": {"ref": "panel"}, "fruitebtn": {"ref": "fruitButton"},
      "listofbc_false": [{"ref": "tray"}],
      "listoffruite_texture": ["Piece0", "Piece1", "Piece2"],
      "listoffruite_par": [{"ref": "juice0"}, {"ref": "juice1"}, {"ref": "juice2"}],
      "listofsp0": ["A0", "A1", "A2"], "listofsp1": ["B0", "B1", "B2"], "listofsp2": ["C0", "C1", "C2"],
      "listofthings": [{"ref": "look0"}, {"ref": "look1"}, {"ref": "look2"}, {"ref": "yum"}, {"ref": "ready"}],
      "Indicator": {"ref": "milkHint"}, "ButterIndi": {"ref": "butterHint"}, "EggIndi": {"ref": "eggHint"},
      "EgBox": [{"ref": "egg1"}, {"ref": "egg2"}], "butterBox": {"ref": "butter"},
      "MilkOn": {"ref": "milk"}, "Butter": {"ref": "butter"}, "Eggs": [{"ref": "egg1"}, {"ref": "egg2"}]}]}
  ]})");
  // Made as an array explicitly: with no pieces the loop adds nothing, and the controller must
  // then get an empty list, not null.
  json renderers = json::array();
  for (int i = 0; i < pieces; ++i) {
    const std::string id = "piece" + std::to_string(i);
    // The extra pair of braces around the renderer makes "components" an array with one object in
    // it. The renderer starts disabled because the reveal works by switching it on.
    scene["objects"].push_back(
        {{"id", id},
         {"name", id},
         {"components", {{{"type", "SpriteRenderer"}, {"enabled", false}}}}});
    renderers.push_back({{"ref", id}});
  }
  // The bowl is searched by id, as the pieces were appended behind it. This comes after the last
  // push_back so that no reference into the growing array is held.
  for (auto& object : scene["objects"])
    if (object["id"] == "bowl") object["components"][0]["listoffruite_sp"] = renderers;
  return scene;
}

class Ingredients : public ::testing::Test {
 protected:
  Ingredients() {
    // Twelve sprites, Piece0 to C2: one stem for the pieces and one for each of the three looks,
    // with the fruit's index as the ending.
    for (const char* stem : {"Piece", "A", "B", "C"})
      for (int fruit = 0; fruit < 3; ++fruit)
        tw.resources().AddSprite({.name = stem + std::to_string(fruit)});
    // A sound can be seen playing for only 0.2 s, so the checks for Ready and Swish follow closely
    // on the moment each is due.
    tw.resources().AddClip({.name = "Pop", .length = 0.2f});
  }
  void Load(int pieces) { tw.LoadScene("Scene4", IngredientScene(pieces)); }
  s4btn& Bowl() { return *tw.Object("Bowl").GetComponent<s4btn>(); }
  engine::BoxCollider& Box(const char* name) {
    return *tw.Object(name).GetComponent<engine::BoxCollider>();
  }
  // Tells whether the pulse script is switched on, which is how a stage marks its object. It does
  // not tell whether a tween is running at this moment.
  bool Pulsing(const char* name) {
    return tw.Object(name).GetComponent<game::Scale_script>()->enabled();
  }
  bool Shown(const char* name) { return tw->Find(name) != nullptr; }
  bool Sounding(const char* name) {
    return tw.Object(name).GetComponent<engine::AudioSource>()->isPlaying();
  }
  // Chooses fruit 1 and returns the game time of the choice.
  double Choose() {
    // The order matters: Fruit1 lies in the panel, which stays hidden until the fruit button opens
    // it. The time is read after both taps, so whatever time they use is not counted.
    tw.Tap("FruitButton");
    tw.Tap("Fruit1");
    return tw->time().time();
  }
  // Takes an absolute game time, so callers add their own starting point, as in chosen + 2.5.
  void RunTo(double at) { tw.StepSeconds(at - tw->time().time()); }

  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
};

TEST_F(Ingredients, TheFruitButtonCountsOnceAndTheChoiceShowsItsPiecesOneByOneThenTheMilk) {
  Load(3);
  TriggerScript::val(tw.world()) = 0;
  // One step lets the pulse script start its tween, so that the tap below has a running one to
  // stop.
  tw.Step();
  auto& pulsing = tw.Object("fruitesObj");
  ASSERT_TRUE(tw->tweens().IsTweening(pulsing));
  tw.Tap("FruitButton");
  // The count goes from 0 to 1 on opening the panel. It is checked again after the choice and must
  // still be 1, because choosing a fruit is not a step of its own.
  EXPECT_EQ(TriggerScript::val(tw.world()), 1);
  EXPECT_FALSE(Shown("FruitButton"));
  EXPECT_FALSE(tw->tweens().IsTweening(pulsing));
  // The tray is listed in listofbc_false, whose colliders are switched off while the player is
  // choosing.
  EXPECT_FALSE(Box("Tray").enabled());
  ASSERT_TRUE(Shown("FruitPanel"));

  tw.Tap("Fruit1");
  const double chosen = tw->time().time();
  EXPECT_EQ(TriggerScript::val(tw.world()), 1);
  EXPECT_FALSE(Shown("FruitPanel"));
  EXPECT_EQ(s4btn::value(tw.world()), 1);
  EXPECT_TRUE(tw.Object("Juice1").GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_FALSE(tw.Object("Juice0").GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_TRUE(Sounding("Yum"));
  // look[4] is the digit in "Look0", which selects the stem; the chosen fruit supplies the "1". So
  // Look0 must show A1, Look1 B1 and Look2 C1.
  for (const char* look : {"Look0", "Look1", "Look2"})
    EXPECT_EQ(tw.Object(look).GetComponent<engine::SpriteRenderer>()->sprite->name,
              std::string(1, look[4] == '0'   ? 'A'
                             : look[4] == '1' ? 'B'
                                              : 'C') +
                  "1");

  // Counts the pieces switched on. On each call it also checks that all three already hold the
  // chosen fruit's sprite, hidden ones included, so no piece can appear with a wrong picture.
  auto shownPieces = [&] {
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
      auto* piece = tw.Object("piece" + std::to_string(i)).GetComponent<engine::SpriteRenderer>();
      EXPECT_EQ(piece->sprite, tw.resources().FindSprite("Piece1"));
      shown += piece->enabled();
    }
    return shown;
  };
  // Pairs of seconds after the choice and pieces expected by then. The first piece comes at about
  // 2 s and the others 0.2 s apart, so each check lies 0.05 s after a reveal.
  const std::vector<std::pair<double, int>> reveal = {{1.95, 0}, {2.05, 1}, {2.25, 2}, {2.45, 3}};
  for (const auto& [after, count] : reveal) {
    RunTo(chosen + after);
    EXPECT_EQ(shownPieces(), count) << after << " s after the choice";
  }
  RunTo(chosen + 2.55);
  EXPECT_FALSE(Sounding("Ready"));
  // The ready sound waits one more 0.2 s interval after the last piece: 2 + 3 x 0.2 = 2.6 s. The
  // milk opens 0.45 s after that, at 3.05 s, between the checks at 3.0 s and 3.1 s.
  RunTo(chosen + 2.65);
  EXPECT_TRUE(Sounding("Ready"));
  RunTo(chosen + 3.0);
  EXPECT_FALSE(Box("milkObj").enabled());
  EXPECT_FALSE(Shown("MilkHint"));
  RunTo(chosen + 3.1);
  EXPECT_TRUE(Box("milkObj").enabled());
  EXPECT_TRUE(Pulsing("milkObj"));
  EXPECT_TRUE(Shown("MilkHint"));
  // Stages open one at a time: the butter stays locked while the milk is waiting.
  EXPECT_FALSE(Box("butterObj").enabled());
}

// With an empty list the reveal falls away and just the fixed parts remain: the sound at 2 s and
// the milk 0.45 s later. This guards the case where the loop over the pieces has nothing to do.
TEST_F(Ingredients, WithoutPiecesTheMilkStageOpens2_45SecondsAfterTheChoice) {
  Load(0);
  const double chosen = Choose();
  RunTo(chosen + 1.95);
  EXPECT_FALSE(Sounding("Ready"));
  RunTo(chosen + 2.1);
  EXPECT_TRUE(Sounding("Ready"));
  RunTo(chosen + 2.4);
  EXPECT_FALSE(Shown("MilkHint"));
  RunTo(chosen + 2.5);
  EXPECT_TRUE(Shown("MilkHint"));
  EXPECT_TRUE(Box("milkObj").enabled());
}

TEST_F(Ingredients, TheEggsStayUnclickableUntilTheirStageAndTheButterHintGoesWithTheButter) {
  Load(0);
  RunTo(Choose() + 2.5);
  // Something switching the eggs on early is undone within a tenth of a second.
  Box("Egg1").SetEnabled(true);
  Box("Egg2").SetEnabled(true);
  // A little more than one tenth of a second, so at least one run of the check that holds the eggs
  // off falls within it.
  tw.StepSeconds(0.12);
  EXPECT_FALSE(Box("Egg1").enabled());
  EXPECT_FALSE(Box("Egg2").enabled());

  // Called directly, without a milk drop, so that this test depends on the bowl alone. The drop
  // that leads here has its own test below.
  Bowl().ButterAndIndi();
  EXPECT_TRUE(Shown("ButterHint"));
  EXPECT_TRUE(Box("butterObj").enabled());
  EXPECT_TRUE(Pulsing("butterObj"));
  tw.StepSeconds(1);
  EXPECT_TRUE(Shown("ButterHint"));
  // Destroys the butter's collider, not the whole object. Losing it is enough for the bowl to
  // treat the butter as gone and take the hint away.
  tw->Destroy(Box("butterObj"));
  tw.StepSeconds(0.55);
  EXPECT_FALSE(Shown("ButterHint"));
  // The check must end itself once the hint is off; otherwise it would go on being invoked for the
  // rest of the scene.
  EXPECT_FALSE(Bowl().IsInvoking("checkIsIndiOff"));
  EXPECT_FALSE(Box("Egg1").enabled());

  Bowl().ActiveEggAndIndi();
  // A full second is many rounds of the tenth-of-a-second check, so eggs still enabled afterwards
  // prove that it no longer holds them off.
  tw.StepSeconds(1);
  EXPECT_TRUE(Box("Egg1").enabled());
  EXPECT_TRUE(Box("Egg2").enabled());
  EXPECT_TRUE(Pulsing("Egg1"));
  EXPECT_TRUE(Shown("EggHint"));
}

TEST_F(Ingredients, TheMilkAndButterDropStepsOpenTheNextStagesThroughTheBowl) {
  Load(0);
  RunTo(Choose() + 2.5);
  // Drop steps are attached here and not in the scene text, so that the other tests run without
  // them. Both reach the bowl through s4Btn, a reference to the plain component type.
  auto& milkStep = tw.Object("milkObj").AddComponent<TriggerScript>();
  milkStep.parent_name = "milkObj";
  milkStep.child_name = "Bowl";
  milkStep.s4Btn = engine::Ref<engine::Component>(&Bowl());
  auto& butterStep = tw.Object("butterObj").AddComponent<TriggerScript>();
  butterStep.parent_name = "butterObj";
  butterStep.child_name = "Bowl";
  butterStep.s4Btn = milkStep.s4Btn;
  auto& bowlBox = tw.Object("Bowl").AddComponent<engine::BoxCollider>();
  bowlBox.isTrigger = true;
  // The centre is offset, so the bowl's trigger lies at x = 10 while the ingredients stand between
  // -5 and 5. Nothing touches it until a test moves something there.
  bowlBox.center = {10, 0, 0};

  // Placing the milk inside the trigger stands for the player's drop. The butter stage follows
  // about 5 s later: not yet at 4.9 s, open at 5.1 s.
  tw.Object("milkObj").transform().localPosition = {10, 0, 0};
  tw.StepSeconds(4.9);
  EXPECT_FALSE(Shown("ButterHint"));
  tw.StepSeconds(0.2);
  EXPECT_TRUE(Shown("ButterHint"));
  EXPECT_TRUE(Box("butterObj").enabled());

  tw.Object("butterObj").transform().localPosition = {10, 0, 0};
  // The butter's delay is shorter: the egg stage opens about 2.5 s after the drop, between 2.4 s
  // and 2.6 s.
  tw.StepSeconds(2.4);
  EXPECT_FALSE(Shown("EggHint"));
  tw.StepSeconds(0.2);
  EXPECT_TRUE(Shown("EggHint"));
  EXPECT_TRUE(Box("Egg1").enabled());
}

TEST_F(Ingredients, TheToolSlidesInAtSixAndOutAtEightButNotForCountsThatPassBy) {
  // Loads a scene of its own, with the Scene4 controller in place of the bowl. The tool is slot 0,
  // its sound slot 2 and the next object slot 3; slot 1 is left empty. The tool waits at x =
  // 12.43.
  tw.LoadSceneText("Scene4", R"({"objects": [
    {"id": "tool", "name": "Whisk", "position": [12.43, 1, 0], "components": [{"type": "Scale_script", "scale_pos": [1.2, 1.2]}]},
    {"id": "swish", "name": "Swish", "components": [{"type": "AudioSource", "clip": "Pop", "playOnAwake": false}]},
    {"id": "next", "name": "Next"},
    {"id": "scene", "components": [{"type": "Scene4", "listofthing": [{"ref": "tool"}, null, {"ref": "swish"}, {"ref": "next"}]}]}
  ]})");
  auto& tool = tw.Object("Whisk");
  // Neighbours of the two trigger counts, each held for 3.5 s. That is longer than the 3 s the
  // tool needs to come in, so a slide started by mistake would have moved it.
  for (int passing : {5, 7, 9}) {
    TriggerScript::val(tw.world()) = passing;
    tw.StepSeconds(3.5);
    EXPECT_EQ(TriggerScript::val(tw.world()), passing);
    EXPECT_FLOAT_EQ(tool.transform().localPosition.x, 12.43f);
  }

  TriggerScript::val(tw.world()) = 6;
  tw.Step();
  const double in = tw->time().time();
  EXPECT_EQ(TriggerScript::val(tw.world()), 7);
  // The tool rests for about 2 s after the count and then slides for about 1 s, arriving at 3.38
  // by 3.05 s.
  RunTo(in + 1.95);
  EXPECT_FLOAT_EQ(tool.transform().localPosition.x, 12.43f);
  // Pausing the tool's pulse, as a press on it does, leaves its slide going.
  RunTo(in + 2.5);
  // The pause falls in the middle of the slide. The slide must not be among the tweens that
  // Pause(tool) stops, or the tool would stay stuck halfway.
  tw->tweens().Pause(tool);
  RunTo(in + 2.98);
  // Silent just before arrival and playing just after, so the sound marks the end of the slide and
  // not its start.
  EXPECT_FALSE(tw.Object("Swish").GetComponent<engine::AudioSource>()->isPlaying());
  RunTo(in + 3.05);
  EXPECT_FLOAT_EQ(tool.transform().localPosition.x, 3.38f);
  // Only x is animated; y keeps the 1 it was given in the scene.
  EXPECT_FLOAT_EQ(tool.transform().localPosition.y, 1);
  EXPECT_TRUE(tw.Object("Swish").GetComponent<engine::AudioSource>()->isPlaying());

  TriggerScript::val(tw.world()) = 8;
  tw.Step();
  const double out = tw->time().time();
  EXPECT_EQ(TriggerScript::val(tw.world()), 9);
  // On the way out the tool waits longer, about 3 s instead of 2, and is back at its starting x by
  // 3.55 s.
  RunTo(out + 2.95);
  EXPECT_FLOAT_EQ(tool.transform().localPosition.x, 3.38f);
  RunTo(out + 3.55);
  EXPECT_FLOAT_EQ(tool.transform().localPosition.x, 12.43f);
}

}  // namespace
