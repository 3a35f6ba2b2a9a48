// Drop targets: which pairs match, what a step does, the money counter, the mixing-bowl
// stages, the hand-over to the next scene and the money drop. Drops are real trigger
// contacts: a dragged (or moved) box entering the target's trigger box in a fixed step.
#include "game/interaction/trigger_script.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/interaction/drag.h"
#include "game/interaction/money_transfer.h"
#include "game/state/run.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "tests/support/game_world.h"

namespace {

using json = nlohmann::json;
using engine::Vector3;
using game::TriggerScript;

// The default tag lets a case give just a name, as in {"Bowl"}, and still have a tag that matches
// none of the tags the steps ask for.
struct Who {
  std::string name;
  std::string tag = "Untagged";
};

// Drag works with screen points, so a scene needs a main camera to turn them into world positions.
// A size of 5 is half the visible height: y from -5 to 5 is on screen.
json Camera() {
  return {{"id", "cam"},
          {"tag", "MainCamera"},
          {"position", {0, 0, -10}},
          {"components", {{{"type", "Camera"}, {"orthographicSize", 5}}}}};
}

// A draggable item at (-3, 0) and a trigger carrying the step at (2, 0), plus `extra`.
json DropScene(json step, json extra = json::array(), Who carrier = {"Bowl"}, Who item = {"Milk"}) {
  // step is a copy, so the type can be added without changing the caller's value. It ends up as
  // the second component of the carrier, beside the trigger box that produces the contacts.
  step["type"] = "TriggerScript";
  json objects = json::array(
      {Camera(),
       {{"id", "gm"}, {"components", {{{"type", "GameManager"}}}}},
       {{"id", "item"},
        {"name", item.name},
        {"tag", item.tag},
        {"position", {-3, 0, 0}},
        {"components",
         {{{"type", "BoxCollider"}, {"size", {1, 1, 0}}},
          {{"type", "SpriteRenderer"}},
          {{"type", "Drag"}}}}},
       {{"id", "carrier"},
        {"name", carrier.name},
        {"tag", carrier.tag},
        {"position", {2, 0, 0}},
        {"components",
         {{{"type", "BoxCollider"}, {"size", {1.5, 1.5, 0}}, {"isTrigger", true}}, step}}}});
  // Extra objects come after the four fixed ones, so their ids must differ from cam, gm, item and
  // carrier. Those with colliders should also keep clear of the path from (-3, 0) to (2, 0), or
  // they would add contacts of their own.
  for (auto& o : extra) objects.push_back(o);
  return {{"objects", objects}};
}

// References go by id while tw.Object goes by name. The draggable object is therefore "item" in a
// Ref but "Milk", or whatever name the case gives it, in a lookup.
json Ref(const char* id) {
  return {{"ref", id}};
}
// With a type the reference names one component of the object, as Ref("item", "Drag") does. Some
// fields take either form: listofhand_false is given with and without a type in this file.
json Ref(const char* id, const char* type) {
  return {{"ref", id}, {"type", type}};
}

// Moves the item onto the carrier and runs the frames of at least one fixed step.
void Drop(testing_support::TestWorld& tw, const char* item = "Milk") {
  // The item is set down at the carrier's centre without a finger, so no press or release runs and
  // nothing takes it back to its start. That keeps a single contact going, which the timed tests
  // rely on. The item has no parent, so its local position is its world position.
  tw.Object(item).transform().localPosition = {2, 0, 0};
  tw.Step(2);
}

// The step's count of 1 makes the world's counter show the match: 1 if the pair was accepted, 0 if
// not.
TEST(TriggerScriptMatch, EachModeComparesNamesOrTagsExactly) {
  struct Case {
    const char* mode;
    const char* parent;
    const char* child;
    Who carrier;
    Who item;
    int val;
  };
  // The rows show what is compared: ptp takes the names of both objects, ptt the carrier's name
  // and the item's tag, ttt the tags of both. In the last row the carrier is called Mixer but is
  // untagged, so ttt rejects it although the name would fit.
  const std::vector<Case> cases = {
      {"ptp", "Bowl", "Milk", {"Bowl"}, {"Milk"}, 1},
      {"ptp", "Bowl", "Milk", {"Bowl"}, {"milk"}, 0},  // case-sensitive
      {"ptp", "Bowl", "Milk", {"Plate"}, {"Milk"}, 0},
      {"ptt", "Bowl", "Liquid", {"Bowl"}, {"Milk", "Liquid"}, 1},
      {"ptt", "Bowl", "Liquid", {"Bowl"}, {"Liquid"}, 0},  // the name matches, the tag does not
      {"ttt", "Mixer", "Liquid", {"Bowl", "Mixer"}, {"Milk", "Liquid"}, 1},
      {"ttt", "Mixer", "Liquid", {"Mixer"}, {"Milk", "Liquid"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.carrier.name + "/" + c.item.name);
    // The counter belongs to the world, so a new world for each case starts it at 0 and keeps an
    // earlier match from being counted again.
    testing_support::TestWorld tw{testing_support::GameWorldOptions()};
    // scale_false looks the pair up by name; in ttt those names are tags and find nothing.
    tw.LoadScene("Scene2", DropScene({{"triggermode", c.mode},
                                      {"parent_name", c.parent},
                                      {"child_name", c.child},
                                      {"scale_false", true},
                                      {"count", 1}},
                                     json::array(), c.carrier, c.item));
    tw.Drag(c.item.name, c.carrier.name);
    EXPECT_EQ(TriggerScript::val(tw.world()), c.val);
  }
}

TEST(TriggerScriptStep, ADropThatDestroysTheDragKeepsTheItemOnTheTarget) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadScene("Scene2", DropScene({{"parent_name", "Bowl"},
                                    {"child_name", "Milk"},
                                    {"listofdrag_false", {Ref("item", "Drag")}},
                                    {"count", 1}}));
  // The step destroys the Drag component and not the object, so this reference stays good for the
  // checks after the drop.
  auto& milk = tw.Object("Milk");
  tw.Drag("Milk", "Bowl");
  EXPECT_EQ(TriggerScript::val(tw.world()), 1);
  EXPECT_EQ(milk.GetComponent<game::Drag>(), nullptr);
  // No release ran: the milk stays where it touched the bowl, not back at its start.
  const Vector3 dropped = milk.transform().position();
  // The milk reaches 0.5 to the right of its centre and the bowl's box begins at 2 - 0.75 = 1.25,
  // so they touch once x passes 0.75. A bound of 0.5 leaves some slack and is still far from the
  // start at -3.
  EXPECT_GT(dropped.x, 0.5f);
  // Further frames with the finger up: a return that came late would show as a changed position.
  tw.Step(10);
  EXPECT_EQ(milk.transform().position(), dropped);
}

TEST(TriggerScriptStep, EveryNewContactRunsTheWholeStepAgain) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadScene("Scene2",
               DropScene({{"parent_name", "Bowl"},
                          {"child_name", "Milk"},
                          {"listofhand_false", {Ref("hand", "SpriteRenderer")}},
                          {"count", 1}},
                         {{{"id", "hand"}, {"components", {{{"type", "SpriteRenderer"}}}}}}));
  auto& hand = *tw.Object("hand").GetComponent<engine::SpriteRenderer>();
  tw.Drag("Milk", "Bowl");  // released, the milk goes back: the contact ends
  EXPECT_EQ(TriggerScript::val(tw.world()), 1);
  EXPECT_FALSE(hand.enabled());
  // Switched back on so that the second contact has something to undo. The counter alone would
  // show that the count ran again, but not the rest of the step.
  hand.SetEnabled(true);
  tw.Drag("Milk", "Bowl");
  EXPECT_EQ(TriggerScript::val(tw.world()), 2);
  EXPECT_FALSE(hand.enabled());
}

// One object for each list, mostly starting in the state opposite to the one the step must leave
// it in, so a failed expectation points at a single list. All of them are handled by the one
// contact that Drop makes.
TEST(TriggerScriptStep, AppliesEveryListOfTheStep) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.resources().AddClip({"Splash", 2.0f, {}});
  const json states = {{{"name", "Idle"}, {"length", 1}}, {{"name", "Stir"}, {"length", 1}}};
  // The three boxes at (0, 4), (0, -4) and (4, 4) lie well away from the bowl's box, which spans
  // 1.25 to 2.75 in x and -0.75 to 0.75 in y, so the milk is the only thing that touches it.
  json extra = {
      {{"id", "hint"}},
      {{"id", "sparkle"},
       {"components", {{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"loop", true}}}}},
      {{"id", "steam"},
       {"components", {{{"type", "ParticleSystem"}, {"playOnAwake", true}, {"loop", true}}}}},
      {{"id", "jar"},
       {"position", {0, 4, 0}},
       {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 0}}}}}},
      {{"id", "lid"},
       {"position", {0, -4, 0}},
       {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 0}}, {"enabled", false}}}}},
      {{"id", "tray"},
       {"position", {4, 4, 0}},
       {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 0}}}}}},
      {{"id", "crumb"}, {"components", {{{"type", "SpriteRenderer"}}}}},
      {{"id", "pulse"}},
      {{"id", "back"}, {"components", {{{"type", "Button"}}}}},
      {{"id", "next"}, {"components", {{{"type", "Button"}, {"interactable", false}}}}},
      {{"id", "pour"},
       {"components", {{{"type", "AudioSource"}, {"clip", "Splash"}, {"playOnAwake", false}}}}},
      {{"id", "mixer"},
       {"components", {{{"type", "Animator"}, {"enabled", false}, {"states", states}}}}},
      {{"id", "spoon"},
       {"components", {{{"type", "Animator"}, {"enabled", false}, {"states", states}}}}},
      {{"id", "glow"},
       {"components",
        {{{"type", "SpriteRenderer"}, {"enabled", false}, {"color", {1, 0, 0, 0.2}}}}}},
      {{"id", "handoff"}, {"components", {{{"type", "SpriteRenderer"}}}}},
      {{"id", "handon"}, {"components", {{{"type", "SpriteRenderer"}, {"enabled", false}}}}},
      {{"id", "cake"}, {"position", {5, 5, 5}}},
      {{"id", "oldstep"}},
      {{"id", "newstep"}, {"active", false}},
  };
  tw.LoadScene("Scene4", DropScene({{"parent_name", "Bowl"},
                                    {"child_name", "Milk"},
                                    {"IncatorInd", Ref("hint")},
                                    {"listofpart", {Ref("sparkle")}},
                                    {"listofbc_false", {Ref("jar")}},
                                    {"listofsort_nor", {Ref("crumb")}},
                                    {"listofScale_Stop", {Ref("pulse")}},
                                    {"listofbtn_false", {Ref("back")}},
                                    {"listofbtn_true", {Ref("next")}},
                                    {"listofaudio", {Ref("pour")}},
                                    {"listofanimator_true", {Ref("mixer")}},
                                    {"listofalpha_sp", {Ref("glow")}},
                                    {"listofbc_true", {Ref("lid")}},
                                    {"listofbc_destroy", {Ref("tray")}},
                                    {"listofhand_false", {Ref("handoff")}},
                                    {"listofhand_true", {Ref("handon")}},
                                    {"preference_bool", true},
                                    {"preference_name", "s4btn"},
                                    {"listofparticle_stop", {Ref("steam")}},
                                    {"listofRebind_anime", {Ref("spoon")}},
                                    {"anime_name", "Stir"},
                                    {"obj_move2", true},
                                    {"move_obj", Ref("cake")},
                                    {"pos", {1.5, -2}},
                                    {"obj_false", {Ref("oldstep")}},
                                    {"obj_true", {Ref("newstep")}},
                                    {"count", 1}},
                                   extra));
  // Set after loading, to the layer that a held object gets in the drag tests, so that the step's
  // return to "Default" is a visible change.
  tw.Object("crumb").GetComponent<engine::SpriteRenderer>()->sortingLayerName = "layer1";
  // Left running, since this list has to pause it. The long duration keeps it from ending by
  // itself before the check.
  auto pulse = tw->tweens().MoveLocalZ(tw.Object("pulse"), 1, {.duration = 100});
  auto& spoon = *tw.Object("spoon").GetComponent<engine::Animator>();
  auto& steam = *tw.Object("steam").GetComponent<engine::ParticleSystem>();
  auto& jar = *tw.Object("jar").GetComponent<engine::BoxCollider>();
  auto& lid = *tw.Object("lid").GetComponent<engine::BoxCollider>();
  // For the tray the object is kept and not its collider, because the step destroys that component
  // and a reference to it would dangle. The colliders of jar and lid are merely switched, so
  // references to those stay valid.
  auto& tray = tw.Object("tray");
  auto& cake = tw.Object("cake");
  // Makes sure that there is an effect to stop; otherwise the later check would pass without the
  // step doing anything.
  ASSERT_TRUE(steam.isPlaying());

  Drop(tw);

  EXPECT_EQ(tw->Find("hint"), nullptr);
  EXPECT_TRUE(tw.Object("sparkle").GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_FALSE(jar.enabled());
  EXPECT_EQ(tw.Object("crumb").GetComponent<engine::SpriteRenderer>()->sortingLayerName, "Default");
  EXPECT_TRUE(pulse.paused());
  EXPECT_FALSE(tw.Object("back").GetComponent<engine::Button>()->interactable);
  EXPECT_TRUE(tw.Object("next").GetComponent<engine::Button>()->interactable);
  EXPECT_TRUE(tw.Object("pour").GetComponent<engine::AudioSource>()->isPlaying());
  EXPECT_TRUE(tw.Object("mixer").GetComponent<engine::Animator>()->enabled());
  auto& glow = *tw.Object("glow").GetComponent<engine::SpriteRenderer>();
  EXPECT_TRUE(glow.enabled());
  // The colour jumps from red at alpha 0.2 straight to white within the drop, unlike the gradual
  // course of EventFun's fade_fun.
  EXPECT_EQ(glow.color, engine::Color::White());
  EXPECT_TRUE(lid.enabled());
  // The component itself is gone here, whereas the jar's collider above is still there and just
  // disabled.
  EXPECT_EQ(tray.GetComponent<engine::BoxCollider>(), nullptr);
  EXPECT_FALSE(tw.Object("handoff").GetComponent<engine::SpriteRenderer>()->enabled());
  EXPECT_TRUE(tw.Object("handon").GetComponent<engine::SpriteRenderer>()->enabled());
  EXPECT_EQ(tw->prefs().GetInt("s4btn"), 1);
  EXPECT_FALSE(steam.isPlaying());
  EXPECT_TRUE(spoon.enabled());
  // The spoon is enabled and also put into the state given by anime_name. For the mixer, in
  // listofanimator_true, the test asks no more than that it is enabled.
  EXPECT_EQ(spoon.currentState(), "Stir");
  // pos is an absolute local position with z set to 0, not a shift: (5, 5, 5) becomes (1.5, -2,
  // 0).
  EXPECT_EQ(cake.transform().localPosition, Vector3(1.5f, -2, 0));
  EXPECT_EQ(tw->Find("oldstep"), nullptr);
  EXPECT_NE(tw->Find("newstep"), nullptr);
  EXPECT_EQ(TriggerScript::val(tw.world()), 1);
}

TEST(TriggerScriptStep, MoneyCounterAddsToTheNumberItShows) {
  struct Case {
    std::string shown;
    int money;
    std::string after;
    bool warned;
  };
  // Spaces around the number are accepted, so " 7 " with -2 gives 5. A text that is not a whole
  // number counts as 0 and brings a warning: "12.5" with 5 gives 5, not 17.5 or 17.
  const std::vector<Case> cases = {
      {"10", 5, "15", false}, {" 7 ", -2, "5", false}, {"-3", 5, "2", false},
      {"ten", 5, "5", true},  {"", 5, "5", true},      {"12.5", 5, "5", true},
      {"10", 0, "10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.shown + "\" + " + std::to_string(c.money));
    testing_support::TestWorld tw{testing_support::GameWorldOptions()};
    tw.LoadScene(
        "Scene3",
        DropScene({{"parent_name", "Bowl"},
                   {"child_name", "Milk"},
                   {"machine_txt", Ref("counter")},
                   {"money_val", c.money}},
                  {{{"id", "counter"}, {"components", {{{"type", "Text"}, {"text", c.shown}}}}}}));
    Drop(tw);
    EXPECT_EQ(tw.Object("counter").GetComponent<engine::Text>()->text, c.after);
    // An amount of 0 leaves the text reading the same and logs no new total, so the message is
    // expected for the other amounts only.
    EXPECT_EQ(tw->log().Contains("money= " + c.after), c.money != 0);
    EXPECT_EQ(tw->log().Contains("not a whole number"), c.warned);
  }
}

// Stands in for the mixing-bowl controller: notes the stages it is told to open.
class FakeBowl : public engine::Component {
 public:
  // Kept in order and with repeats, so comparing with a list of one stage also fails if a stage is
  // opened twice or another one opens as well.
  std::vector<std::string> calls;
  void ButterAndIndi() { calls.push_back("ButterAndIndi"); }
  void ActiveEggAndIndi() { calls.push_back("ActiveEggAndIndi"); }
};

// The type has to be registered under the name that the scene's JSON uses, or the loader could not
// create the component. The ops make its two methods callable by name, so their spelling must
// match the stages that the trigger asks for.
testing_support::TestWorldOptions WithFakeBowl() {
  return testing_support::GameWorldOptions({.registerTypes = [](engine::Registry& r) {
    r.Add<FakeBowl>("FakeBowl")
        .Op("ButterAndIndi", &FakeBowl::ButterAndIndi)
        .Op("ActiveEggAndIndi", &FakeBowl::ActiveEggAndIndi);
  }});
}

// The carrier's name picks both the stage and the wait, 5 s for milkObj and 2.5 s for butterObj.
// The dropped item is called Milk in both cases, so it plays no part in that choice.
TEST(TriggerScriptStep, MilkAndButterOpenTheNextMixingStageLater) {
  struct Case {
    const char* parent;
    double delay;
    const char* stage;
  };
  for (const Case& c :
       {Case{"milkObj", 5.0, "ButterAndIndi"}, Case{"butterObj", 2.5, "ActiveEggAndIndi"}}) {
    SCOPED_TRACE(c.parent);
    testing_support::TestWorld tw{WithFakeBowl()};
    tw.LoadScene(
        "Scene4",
        DropScene(
            {{"parent_name", c.parent}, {"child_name", "Milk"}, {"s4Btn", Ref("bowl", "FakeBowl")}},
            {{{"id", "bowl"}, {"components", {{{"type", "FakeBowl"}}}}}}, {c.parent}));
    auto& bowl = *tw.Object("bowl").GetComponent<FakeBowl>();
    Drop(tw);
    // The checks sit 0.1 s before and 0.1 s after the delay. The margin also has to absorb the two
    // frames that Drop has already run, since the wait begins at the contact inside them.
    tw.StepSeconds(c.delay - 0.1);
    EXPECT_TRUE(bowl.calls.empty());
    tw.StepSeconds(0.2);
    EXPECT_EQ(bowl.calls, std::vector<std::string>{c.stage});
  }
  // Without the controller the stage cannot open: a clear error, and play goes on.
  testing_support::TestWorld tw{WithFakeBowl()};
  tw.LoadScene("Scene4", DropScene({{"parent_name", "milkObj"}, {"child_name", "Milk"}},
                                   json::array(), {"milkObj"}));
  Drop(tw);
  // Just past the 5 s of milkObj, because the error is reported when the stage is due and not at
  // the drop.
  tw.StepSeconds(5.1);
  EXPECT_TRUE(tw->log().Contains("no mixing bowl"));
}

TEST(TriggerScriptHandOver, OpensTheNextSceneThroughTheLoadingSceneFiveSecondsLater) {
  struct Case {
    const char* scene;
    const char* target;
    bool buttonsOff;
    bool finalEffect;  // a "finalpart" object in the scene; else the step's own effect
  };
  // scene_name is "next" in every row, yet the target differs, so it follows from the scene being
  // left: HomePage after Scene8, Scene6 after Scene4 and Scene5. Scene5 is also the one that
  // leaves the buttons usable.
  const std::vector<Case> cases = {
      {"Scene8", "HomePage", true, true},
      {"Scene4", "Scene6", true, false},
      {"Scene5", "Scene6", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    testing_support::TestWorld tw{testing_support::GameWorldOptions()};
    tw.resources().AddClip({"Cheer", 3.0f, {}});
    const json effect = {{"type", "ParticleSystem"}, {"playOnAwake", false}, {"loop", true}};
    json extra = {
        {{"id", "back"}, {"components", {{{"type", "Button"}}}}},
        {{"id", "next"}, {"components", {{{"type", "Button"}}}}},
        {{"id", "own"}, {"components", {effect}}},
        {{"id", "partsnd"},
         {"components", {{{"type", "AudioSource"}, {"clip", "Cheer"}, {"playOnAwake", false}}}}},
    };
    // No field of the step refers to "finalpart", nor to "partsnd" above; the hand-over finds both
    // by name. If "finalpart" exists it plays in place of the step's nxt_particle.
    if (c.finalEffect) extra.push_back({{"id", "finalpart"}, {"components", {effect}}});
    tw.LoadScene(c.scene, DropScene({{"parent_name", "Bowl"},
                                     {"child_name", "Milk"},
                                     {"move_next", true},
                                     {"scene_name", "next"},
                                     {"count", 1},
                                     {"BackBtn", Ref("back")},
                                     {"NextBtn", Ref("next")},
                                     {"nxt_particle", Ref("own")}},
                                    extra));
    tw->scenes().AddScene("LoadingInGame", json{{"objects", json::array()}});
    // Starting from 4 tells the possible orders apart: a reset followed by the count gives 1, the
    // count without a reset would give 5, and a reset coming last would give 0.
    TriggerScript::val(tw.world()) = 4;
    Drop(tw);
    EXPECT_EQ(TriggerScript::val(tw.world()), 1);  // reset by the hand-over, then counted
    EXPECT_EQ(tw.Object("back").GetComponent<engine::Button>()->interactable, !c.buttonsOff);
    EXPECT_EQ(tw.Object("next").GetComponent<engine::Button>()->interactable, !c.buttonsOff);
    // The sound and the effect are not checked at the drop itself, but must be playing 1.1 s after
    // it.
    tw.StepSeconds(1.1);
    EXPECT_TRUE(tw.Object("partsnd").GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_EQ(tw.Object("own").GetComponent<engine::ParticleSystem>()->isPlaying(), !c.finalEffect);
    if (c.finalEffect) {
      EXPECT_TRUE(tw.Object("finalpart").GetComponent<engine::ParticleSystem>()->isPlaying());
    }
    // Now 4.9 s after the drop, still in the old scene; the next 0.2 s pass the five-second mark.
    tw.StepSeconds(3.8);
    EXPECT_EQ(tw->scenes().activeScene().name, c.scene);
    tw.StepSeconds(0.2);
    EXPECT_EQ(tw->scenes().activeScene().name, "LoadingInGame");
    // The scene that becomes active is the loading scene. Where the game goes from there is held
    // in Run, and the empty loading scene here leaves that value in place to be read.
    EXPECT_EQ(game::Run::Of(tw.world()).sceneToBeLoad, c.target);
  }
}

TEST(TriggerScriptHandOver, WithoutASceneNameTheCounterResetsAndTheSceneStays) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadScene("Scene5",
               DropScene({{"parent_name", "Bowl"}, {"child_name", "Milk"}, {"move_next", true}}));
  // Registered although it must not open: a load started by mistake would then succeed and show up
  // as a changed scene.
  tw->scenes().AddScene("LoadingInGame", json{{"objects", json::array()}});
  // The step has no count, so the 0 expected after the drop is the bare reset from 3.
  TriggerScript::val(tw.world()) = 3;
  Drop(tw);
  EXPECT_EQ(TriggerScript::val(tw.world()), 0);
  // One second more than the hand-over's delay, so a change of scene that was merely on its way
  // would have happened by now.
  tw.StepSeconds(6);
  EXPECT_EQ(tw->scenes().activeScene().name, "Scene5");
  EXPECT_FALSE(tw->scenes().loadPending());
}

// Money_Transfer is given no fields, so it finds the objects it works on by name: "indicatior",
// "Hit_03" and "nxt.png2" must keep exactly this spelling. Button and Coin can both be dragged and
// have equal boxes; what sets the coin apart for the till is its tag "Player".
constexpr const char* kMoneyScene = R"({"objects": [
  {"id": "cam", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"id": "gm", "components": [{"type": "GameManager"}]},
  {"id": "indicatior", "components": [{"type": "SpriteRenderer"}]},
  {"id": "Hit_03", "position": [-4, -4, 0],
   "components": [{"type": "ParticleSystem", "playOnAwake": false, "loop": true}]},
  {"id": "nxt.png2", "position": [3, -3, 0]},
  {"id": "till", "name": "Till", "position": [2, 1, 0],
   "components": [{"type": "BoxCollider", "size": [1.5, 1.5, 0], "isTrigger": true},
                  {"type": "Money_Transfer"}]},
  {"id": "button", "name": "Button", "position": [-3, 2, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]}, {"type": "Drag"}]},
  {"id": "coin", "name": "Coin", "tag": "Player", "position": [-3, -1, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]},
                  {"type": "SpriteRenderer", "order": 1}, {"type": "Drag"}]}
]})";

TEST(MoneyTransfer, OnlyThePlayersMoneyIsTakenAndTheNextButtonSlidesIn) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadSceneText("Scene7", kMoneyScene);
  auto& indicator = *tw.Object("indicatior").GetComponent<engine::SpriteRenderer>();
  auto& next = tw.Object("nxt.png2");

  // Something that is not the player's money goes back on release.
  tw.Drag("Button", "Till");
  // The release ran as usual, so the till left the Drag alone and the button returned to the exact
  // place where it was pressed.
  EXPECT_EQ(tw.Object("Button").transform().position(), Vector3(-3, 2, 0));
  EXPECT_NE(tw.Object("Button").GetComponent<game::Drag>(), nullptr);
  EXPECT_TRUE(indicator.enabled());

  tw.Drag("Coin", "Till");
  auto& coin = tw.Object("Coin");
  EXPECT_FALSE(indicator.enabled());
  // The effect is moved from its resting place at (-4, -4) to the till before it plays, so it
  // appears where the coin was dropped.
  EXPECT_EQ(tw.Object("Hit_03").transform().position(), Vector3(2, 1, 0));
  EXPECT_TRUE(tw.Object("Hit_03").GetComponent<engine::ParticleSystem>()->isPlaying());
  EXPECT_EQ(coin.GetComponent<game::Drag>(), nullptr);
  // The coin is placed on the till's own position, not left where the boxes first met. With its
  // Drag gone, lifting the finger no longer carries it back to (-3, -1).
  EXPECT_EQ(coin.transform().position(), Vector3(2, 1, 0));
  // Raised from the 1 given in the scene.
  EXPECT_EQ(coin.GetComponent<engine::SpriteRenderer>()->sortingOrder, 3);
  EXPECT_EQ(coin.transform().localScale, Vector3(0.8f, 0.8f, 0.8f));
  // Still at its starting x when the drag is over, which shows that the slide waits and does not
  // begin with the drop.
  EXPECT_EQ(next.transform().localPosition.x, 3);
  // A second later the button starts its one-second slide to x -5.584, y untouched.
  tw.StepSeconds(2.2);
  // The 2.2 s cover the one-second wait and the one-second slide with 0.2 s to spare, so this is
  // the resting place and not a point on the way.
  EXPECT_NEAR(next.transform().localPosition.x, -5.584f, 1e-4f);
  EXPECT_EQ(next.transform().localPosition.y, -3);
}

}  // namespace
