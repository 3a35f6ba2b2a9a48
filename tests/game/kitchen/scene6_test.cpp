// The decoration scene's controller: the stage machine, one option's dispenser sequence from
// press to next button, the reset in the middle of it, the ad break after the decoration stage,
// the cream stage and the hand-over, and cake kinds without options.
#include "game/kitchen/scene6.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/flow/game_manager.h"
#include "game/flow/loading_in_game.h"
#include "game/kitchen/scene1.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "tests/monetization/ads/ads_fixture.h"
#include "tests/support/game_world.h"

namespace {

using json = nlohmann::json;
using game::Scene6;

// Builds the JSON form of a reference to a scene object by its id. The one-argument form is used
// for fields that hold a whole game object.
json Ref(const std::string& id) {
  return {{"ref", id}};
}
// Adds the component type, for fields that hold a component of the object, such as a Button,
// rather than the object itself.
json Ref(const std::string& id, const char* type) {
  return {{"ref", id}, {"type", type}};
}

// Both fixtures call this before loading the scene, whose JSON names these sprites. A name carries
// its origin: "Shape23" is cake kind 2, option 3, so a test that compares names sees at once which
// list and which slot the controller read.
void AddAssets(testing_support::TestWorld& tw) {
  for (int kind = 0; kind < 6; ++kind) {
    tw.resources().AddSprite({.name = "Cake" + std::to_string(kind)});
    for (int i = 0; i < 6; ++i) {
      tw.resources().AddSprite({.name = "Shape" + std::to_string(kind) + std::to_string(i)});
      tw.resources().AddSprite({.name = "Deco" + std::to_string(kind) + std::to_string(i)});
    }
  }
  for (const char* name : {"Cream0", "Cream1", "CreamEditor", "ShapeEditor", "DecoEditor"})
    tw.resources().AddSprite({.name = name});
  // At 10 s the clip outlasts the 5.8 s dispenser sequence, so a source found silent at the end
  // was stopped by the controller and did not just run out.
  tw.resources().AddClip({.name = "Whirr", .length = 10});
}

// The decoration scene with every slot, twelve dispensers, two option buttons and the button
// of one rewarded lock; `extra` objects are added (a game manager).
json DecorationScene(json extra = json::array()) {
  json objects = json::array();
  const auto add = [&](json object) { objects.push_back(std::move(object)); };
  const auto renderer = [](const std::string& sprite, bool enabled = true) {
    json r = {{"type", "SpriteRenderer"}, {"enabled", enabled}};
    // An empty name leaves the sprite key out. The cake layer is built this way, so any picture on
    // it must have been put there by the controller.
    if (!sprite.empty()) r["sprite"] = sprite;
    return r;
  };
  const json source = {{"type", "AudioSource"}, {"clip", "Whirr"}, {"playOnAwake", false}};
  // The particles loop, so they play on until something stops them. That makes a later "not
  // playing" proof of a stop.
  const json particles = {{"type", "ParticleSystem"}, {"playOnAwake", false}, {"loop", true}};
  add({{"id", "canvas"}, {"components", {{{"type", "RectTransform"}, {"type", "Canvas"}}}}});
  // The resting place is deliberately not the origin: a cake that slid back to zero instead of to
  // where it started would fail the position checks.
  add({{"id", "holder"}, {"position", {1, -2, 0}}});
  add({{"id", "shape"}, {"parent", "holder"}, {"components", {renderer("ShapeEditor")}}});
  // Hidden at the start, because the tests read the end of a sequence from this object becoming
  // active.
  add({{"id", "next"}, {"active", false}, {"components", {{{"type", "Button"}}}}});
  add({{"id", "deco"}, {"parent", "holder"}, {"components", {renderer("DecoEditor")}}});
  add({{"id", "cake"}, {"parent", "holder"}, {"components", {renderer("")}}});
  // The cream layer has a picture but its renderer is off. Choosing a cream must turn it on, and
  // without a choice the name "CreamEditor" is still there to be handed on.
  add({{"id", "cream"}, {"parent", "holder"}, {"components", {renderer("CreamEditor", false)}}});
  for (const char* id : {"shapeSound", "decoSound", "doneSound"})
    add({{"id", id}, {"components", {source}}});
  add({{"id", "doneBurst"}, {"components", {particles}}});
  json heads = json::array(), parts = json::array(), positions = json::array();
  for (int v = 0; v < 12; ++v) {
    const std::string n = std::to_string(v);
    // The dispensers rest at height 0, spread along x by their option value, so HeadY tells a
    // lowered one from its resting neighbours.
    add({{"id", "head" + n}, {"position", {v, 0, 0}}});
    add({{"id", "part" + n}, {"components", {particles}}});
    heads.push_back(Ref("head" + n));
    parts.push_back(Ref("part" + n));
    // Each option value has its own cake position, half a unit apart: value 3 gives 0.5 * 3 - 3 =
    // -1.5, value 6 gives 0.
    positions.push_back(0.5 * v - 3);
  }
  json jars = json::array(), panels = json::array();
  for (int stage = 0; stage < 3; ++stage) {
    const std::string n = std::to_string(stage);
    const json wiggle = {{"name", "Wiggle"}, {"loop", true}};
    const json animator = {{"type", "Animator"}, {"states", json::array({wiggle})}};
    add({{"id", "jar" + n}, {"components", json::array({animator})}});
    jars.push_back(Ref("jar" + n));
    // The third stage, the cream, has a jar but no panel, so the panel list is one shorter than
    // the jar list.
    if (stage < 2) {
      add({{"id", "panel" + n}});
      panels.push_back(Ref("panel" + n));
    }
  }
  for (const char* id : {"option0", "option1", "back"})
    add({{"id", id}, {"components", {{{"type", "Button"}}}}});
  add({{"id", "lockedOption"}});
  // The lock is a child of the option it covers, so a test can destroy it and leave the option in
  // place.
  add({{"id", "lock"}, {"parent", "lockedOption"}, {"components", {{{"type", "Button"}}}}});
  add({{"id", "hint"}, {"parent", "canvas"}, {"components", {{{"type", "RectTransform"}}}}});
  add({{"id", "icon"}});
  // The order of listofthings is a contract with the controller and with DecorationView: 0 holder,
  // 1 shape, 2 next button, 3 decoration, 4 cake, 5 cream, 6 and 7 the two option sounds, 8 and 9
  // the closing burst and sound. An entry put in the middle would shift every slot number used
  // below.
  json fields = {{"type", "Scene6"},
                 {"listofcake", json::array()},
                 {"listofcream", {"Cream0", "Cream1"}},
                 {"listofpanel", panels},
                 {"listofjar", jars},
                 {"listofbtn", {Ref("option0", "Button"), Ref("option1", "Button")}},
                 {"RewarBtn", {Ref("lock", "Button")}},
                 {"listofmachine_obj", heads},
                 {"listofcake_pos", positions},
                 {"listofpart", parts},
                 {"listofthings",
                  {Ref("holder"), Ref("shape"), Ref("next"), Ref("deco"), Ref("cake"), Ref("cream"),
                   Ref("shapeSound"), Ref("decoSound"), Ref("doneBurst"), Ref("doneSound")}},
                 {"Btnrext", Ref("hint", "RectTransform")},
                 {"BackBtn", Ref("back", "Button")},
                 {"AddIcon", Ref("icon")}};
  for (int kind = 0; kind < 6; ++kind) {
    const std::string k = std::to_string(kind);
    fields["listofcake"].push_back("Cake" + k);
    // The keys such as "listofshape2" do not exist yet: indexing creates a null value, and
    // push_back turns it into an array. After the loop each kind has six shapes and six
    // decorations.
    for (int i = 0; i < 6; ++i) {
      fields["listofshape" + k].push_back("Shape" + k + std::to_string(i));
      fields["listofdeco" + k].push_back("Deco" + k + std::to_string(i));
    }
  }
  add({{"id", "decorator"}, {"components", {fields}}});
  for (auto& object : extra) objects.push_back(object);
  return {{"objects", objects}};
}

// What the player sees of the scene, read through the controller's fields.
class DecorationView {
 public:
  // Keeps only the world and looks the controller up again on every call, so no pointer into an
  // unloaded scene is held. The calls dereference what they find, so the scene has to be loaded
  // first.
  explicit DecorationView(testing_support::TestWorld& tw) : tw_(tw) {}
  Scene6& scene() { return *tw_->FindObjectOfType<Scene6>(true); }
  engine::GameObject& Thing(int slot) { return *scene().listofthings[slot].get(); }
  engine::SpriteRenderer& Layer(int slot) {
    return *Thing(slot).GetComponent<engine::SpriteRenderer>();
  }
  // Turns a missing sprite into the text "none", so a cleared layer can be compared like any other
  // without touching a null pointer.
  std::string SpriteOf(int slot) {
    const auto* sprite = Layer(slot).sprite;
    return sprite ? sprite->name : "none";
  }
  bool NextShown() { return Thing(2).activeSelf(); }
  bool OptionsClickable() {
    return scene().listofbtn[0]->interactable && scene().listofbtn[1]->interactable;
  }
  float HeadY(int value) { return scene().listofmachine_obj[value]->transform().localPosition.y; }
  bool Sounding(int slot) { return Thing(slot).GetComponent<engine::AudioSource>()->isPlaying(); }
  bool Bursting(int value) { return scene().listofpart[value]->isPlaying(); }
  // An object that Find does not return counts as hidden. It suits jars and panels, which stay
  // listed in the controller while they are out of sight.
  bool Shown(const char* name) { return tw_->Find(name) != nullptr; }

 private:
  testing_support::TestWorld& tw_;
};

// The world is optional so that Load can be called several times in one test: each call destroys
// the previous world and starts with fresh state. Views and references taken before a Load must
// not be used after it.
class DecorationTest : public ::testing::Test {
 protected:
  void Load(int cakeKind = 2) {
    world_.emplace(testing_support::GameWorldOptions());
    AddAssets(tw());
    // The cake kind and the old stage number are set before the scene loads, because the
    // controller picks its sprites and its first stage as it starts.
    game::Scene1::cake_value(tw().world()) = cakeKind;
    Scene6::count(tw().world()) = 2;  // what an earlier visit left
    tw().LoadScene("Scene6", DecorationScene());
  }
  // Presses the option and runs to the moment its next button shows again.
  double ApplyOption(int value) {
    const double start = tw()->time().time();
    // EXPECT is used and not ASSERT, since a fatal assertion needs a function that returns void.
    // The limit of 60 * 10 steps is ten seconds of frames, well past the normal 5.8 s.
    EXPECT_TRUE(view().scene().Call("machine_btn", value));
    EXPECT_TRUE(tw().StepUntil([&] { return view().NextShown(); }, 60 * 10));
    return tw()->time().time() - start;
  }
  testing_support::TestWorld& tw() { return *world_; }
  DecorationView view() { return DecorationView(tw()); }

  std::optional<testing_support::TestWorld> world_;
};

TEST_F(DecorationTest, TheSceneStartsAtTheShapeStageWithItsJarThenItsPanel) {
  Load();
  // Load left the stage at 2, so the 0 here shows that the start resets it rather than carrying on
  // from an earlier visit.
  EXPECT_EQ(Scene6::count(tw().world()), 0);
  EXPECT_EQ(view().SpriteOf(4), "Cake2");
  EXPECT_TRUE(view().Shown("jar0"));
  EXPECT_FALSE(view().Shown("jar1"));
  EXPECT_FALSE(view().Shown("panel0"));
  // The jar is there at once, while the panel comes with a delay that has run out by 1.25 s.
  tw().StepSeconds(1.25);
  EXPECT_TRUE(view().Shown("panel0"));
  EXPECT_FALSE(view().Shown("panel1"));
  EXPECT_EQ(view().scene().options()[0]->name, "Shape20");
  // The twelve options are one run: values 0-5 are the shapes and 6-11 the decorations, so 11 is
  // decoration 11 - 6 = 5 of kind 2.
  EXPECT_EQ(view().scene().options()[11]->name, "Deco25");
}

TEST_F(DecorationTest, AShapeChangesOnlyTheShapeLayerAndADecorationOnlyTheDecorationLayer) {
  Load();
  auto v = view();
  ASSERT_TRUE(v.scene().Call("machine_btn", 3));
  EXPECT_FALSE(v.OptionsClickable());
  // The reward button is locked along with the options, so that no other press can start while the
  // dispenser is running.
  EXPECT_FALSE(v.scene().RewarBtn[0]->interactable);
  EXPECT_FALSE(tw().Object("jar0").GetComponent<engine::Animator>()->enabled());
  tw().StepSeconds(0.3);
  // The dispenser is down, the cake under it, and the old shape fading away.
  EXPECT_FLOAT_EQ(v.HeadY(3), Scene6::kPlan.dispenserDown);
  // Only the pressed value's dispenser moves; its neighbour stays at rest.
  EXPECT_FLOAT_EQ(v.HeadY(4), 0);
  EXPECT_FLOAT_EQ(v.Thing(0).transform().localPosition.x, -1.5f);
  EXPECT_LT(v.Layer(1).color.a, 1);
  tw().StepSeconds(1.6);
  // At 1.9 s the sprite has been swapped while the layer is all but transparent, so the player
  // never sees the old shape jump to the new one.
  EXPECT_EQ(v.SpriteOf(1), "Shape23");
  EXPECT_LE(v.Layer(1).color.a, 0.01f);
  EXPECT_TRUE(v.Sounding(6));
  EXPECT_TRUE(v.Bursting(3));
  tw().StepSeconds(1.0);  // 0.6 s into the fade: a twentieth more every 0.1 s, not yet done
  // Six or seven steps of 0.05 may have run by now, depending on the frame, giving 0.30 or 0.35.
  // The tolerance is just over one step and covers both.
  EXPECT_NEAR(v.Layer(1).color.a, 0.35f, 0.051f);
  tw().StepSeconds(1.6);
  EXPECT_GE(v.Layer(1).color.a, 0.99f);
  tw().StepSeconds(0.55);  // the dispensers rose at 4.8 s
  EXPECT_FALSE(v.Sounding(6));
  EXPECT_FALSE(v.Bursting(3));
  EXPECT_FLOAT_EQ(v.HeadY(3), 0);
  // 5.8 s from the press, the cake is back and the next button shows.
  EXPECT_FALSE(v.NextShown());
  // The press was 5.05 s ago, so the 60 steps allowed here, one second, reach past 5.8 s.
  tw().StepUntil([&] { return v.NextShown(); }, 60);
  // The clock runs from the start of the world, not from the press, hence the one frame of 1/60 s
  // added to the sequence.
  EXPECT_NEAR(tw()->time().time(), 1.0 / 60 + 5.8, 0.05);
  EXPECT_EQ(v.Thing(0).transform().localPosition, (engine::Vector3{1, -2, 0}));
  EXPECT_TRUE(v.OptionsClickable());
  EXPECT_TRUE(v.scene().RewarBtn[0]->interactable);
  // The shape stage has left the decoration layer with the picture it was loaded with.
  EXPECT_EQ(v.SpriteOf(3), "DecoEditor");

  // Next: the decoration stage. Value 8 is the run's third decoration.
  ASSERT_TRUE(v.scene().Call("nxt_fun"));
  // The stage changes within the call, as this scene has no game manager that could put an ad
  // break in between.
  EXPECT_EQ(Scene6::count(tw().world()), 1);
  EXPECT_FALSE(v.Shown("icon"));
  EXPECT_TRUE(v.Shown("jar1"));
  EXPECT_NEAR(ApplyOption(8), 5.8, 0.05);
  // The value is turned into a decoration index by taking off the six shapes: 8 - 6 = 2, so kind 2
  // shows "Deco22".
  EXPECT_EQ(v.SpriteOf(3), "Deco22");
  EXPECT_EQ(v.SpriteOf(1), "Shape23");
  EXPECT_GE(v.Layer(3).color.a, 0.99f);
  // One fade-in is logged for each applied option, so two options give two entries and neither
  // sequence ran twice.
  EXPECT_EQ(tw()->log().Count("Fade In"), 2u);
}

TEST_F(DecorationTest, AResetInTheMiddleStopsTheDropButTheSequenceStillEnds) {
  Load();
  auto v = view();
  ASSERT_TRUE(v.scene().Call("machine_btn", 1));
  // The fade begins about 2.3 s after the press, so at 2.6 s the layer is partly visible and a
  // stop leaves a value that can be recognised.
  tw().StepSeconds(2.6);  // the new shape is fading in
  ASSERT_TRUE(v.Bursting(1));
  ASSERT_TRUE(v.scene().Call("ResetPosBtnFun"));
  tw().Step();
  EXPECT_FALSE(v.Bursting(1));
  EXPECT_FALSE(v.Sounding(6));
  EXPECT_FLOAT_EQ(v.HeadY(1), 0);
  // The reset stops the drop and shows the next button, but it does not open the options: that is
  // left to the sequence, which is still running.
  EXPECT_FALSE(v.OptionsClickable());
  EXPECT_TRUE(v.NextShown());
  const float stoppedAt = v.Layer(1).color.a;
  EXPECT_LT(stoppedAt, 1);
  // The sequence goes on: the cake slides back and the options open again at its end.
  tw().StepSeconds(3.3);
  // 2.6 s, one frame and 3.3 s make about 5.9 s since the press, just past the end of the sequence
  // at 5.8 s.
  EXPECT_TRUE(v.OptionsClickable());
  EXPECT_EQ(v.Thing(0).transform().localPosition, (engine::Vector3{1, -2, 0}));
  // The interrupted fade is not resumed, so the layer keeps the transparency it had at the reset.
  EXPECT_FLOAT_EQ(v.Layer(1).color.a, stoppedAt);
}

TEST_F(DecorationTest, TheCreamStageHandsTheFinishedCakeOnToThePacking) {
  for (bool creamChosen : {true, false}) {
    SCOPED_TRACE(creamChosen ? "a cream chosen" : "next before any cream");
    Load(4);
    // The hand-over ends by loading this scene, so it must be known to the world. It is added
    // after Load because each Load builds a new world.
    tw()->scenes().AddScene("LoadingInGame", json::parse(R"({"objects": []})"));
    auto v = view();
    ApplyOption(5);
    v.scene().Call("nxt_fun");
    // Value 6 is the first decoration, index 0, which is why "Deco40" is handed on below; value 5
    // is the last shape, "Shape45".
    ApplyOption(6);
    v.scene().Call("nxt_fun");
    EXPECT_EQ(Scene6::count(tw().world()), 2);
    EXPECT_TRUE(v.Shown("jar2"));
    EXPECT_FALSE(v.Shown("panel0"));
    // The cream stage has no panel to point at, so the hint is moved to a place of its own.
    EXPECT_EQ(tw().Object("hint").GetComponent<engine::RectTransform>()->anchoredPosition,
              (engine::Vector2{-373, 149}));
    tw().StepSeconds(0.3);
    EXPECT_FLOAT_EQ(v.Thing(0).transform().localPosition.x, 0);
    if (creamChosen) {
      ASSERT_TRUE(v.scene().Call("btn_click", 1));
      EXPECT_TRUE(v.Layer(5).enabled());
      EXPECT_TRUE(v.NextShown());
    }
    // The controller is called directly, so this also works in the round where no cream was chosen
    // and the next button was never waited for.
    ASSERT_TRUE(v.scene().Call("nxt_fun"));
    // Stage and choice go back to 0 at the hand-over, before the packing scene is loaded.
    EXPECT_EQ(Scene6::count(tw().world()), 0);
    EXPECT_EQ(Scene6::value(tw().world()), 0);
    const std::string cream = creamChosen ? "Cream1" : "CreamEditor";
    // The four slots go from the bottom layer up: cake, shape, decoration, cream. Each is
    // dereferenced unchecked, so all four must be set, even when no cream was chosen.
    const std::string handed[4] = {
        Scene6::moveobj(tw().world())[0]->name, Scene6::moveobj(tw().world())[1]->name,
        Scene6::moveobj(tw().world())[2]->name, Scene6::moveobj(tw().world())[3]->name};
    EXPECT_EQ(handed[0], "Cake4");
    EXPECT_EQ(handed[1], "Shape45");
    EXPECT_EQ(handed[2], "Deco40");
    EXPECT_EQ(handed[3], cream);
    EXPECT_TRUE(v.scene().listofthings[8]->GetComponent<engine::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(v.Sounding(9));
    // Leaving is blocked during the wait, while the change to the next scene is already on its
    // way.
    EXPECT_FALSE(v.scene().BackBtn->interactable);
    // The checks at 2.4 s and 2.6 s enclose the change of scene, which comes about 2.5 s after the
    // call.
    tw().StepSeconds(2.4);
    EXPECT_EQ(tw()->scenes().activeScene().name, "Scene6");
    tw().StepSeconds(0.2);
    EXPECT_EQ(tw()->scenes().activeScene().name, "LoadingInGame");
    // The packing is not loaded directly: the loading scene becomes active and holds the name of
    // the scene to go to.
    EXPECT_EQ(game::LoadingInGame::sceneToBeLoad(tw().world()), "Scene7");
    EXPECT_TRUE(tw()->log().Contains("end Scene 6"));
  }
}

TEST_F(DecorationTest, ACakeKindWithoutOptionsClearsTheLayerInsteadOfDrawingIt) {
  // Kinds 0-5 have sprites, so 6 is one past the end and -1 one before the start.
  for (int kind : {6, -1}) {
    SCOPED_TRACE(kind);
    Load(kind);
    auto v = view();
    for (const auto* option : v.scene().options()) EXPECT_EQ(option, nullptr);
    EXPECT_EQ(v.SpriteOf(4), "none");
    EXPECT_TRUE(tw()->log().Contains("listofcake slot " + std::to_string(kind) + " is empty"));
    // The sequence must still reach its end without a sprite, or the player would be left with
    // locked buttons.
    ApplyOption(2);
    // An empty option clears the shape layer: "ShapeEditor" is gone, not left standing as if it
    // were the choice.
    EXPECT_EQ(v.SpriteOf(1), "none");
    EXPECT_EQ(v.SpriteOf(3), "DecoEditor");
  }
}

TEST_F(DecorationTest, AnUnlockedOptionsRewardButtonIsGoneAndTheOthersStillSwitch) {
  Load();
  tw()->Destroy(tw().Object("lock"));
  // The step gives the destruction a frame to take effect before the reference is read.
  tw().Step();
  auto v = view();
  // The list keeps its entry, but the entry is dead. The controller has to pass over it when it
  // switches the buttons, as the press below makes it do.
  EXPECT_FALSE(v.scene().RewarBtn[0].live());
  ASSERT_TRUE(v.scene().Call("machine_btn", 0));
  EXPECT_FALSE(v.OptionsClickable());
  // An option value without a dispenser, position or particles skips those parts.
  tw().StepUntil([&] { return v.NextShown(); }, 600);
  EXPECT_TRUE(v.OptionsClickable());
  // Values run from 0 to 11, so 12 is the first one without any parts.
  ASSERT_TRUE(v.scene().Call("machine_btn", 12));
  EXPECT_TRUE(tw().StepUntil([&] { return v.NextShown(); }, 600));
  EXPECT_TRUE(tw()->log().Contains("listofmachine_obj slot 12 is empty; skipped"));
  EXPECT_TRUE(tw()->log().Contains("arrofshape slot 12 is empty; skipped"));
  // The shape from value 0 stays. A slot outside the list is skipped, unlike a listed slot with no
  // sprite, which clears the layer.
  EXPECT_EQ(v.SpriteOf(1), "Shape20");
}

// The break after the decoration stage, with the real ads manager and simulated networks.
class DecorationBreak : public ads_test::AdsTest {
 protected:
  void Open(bool adsReady) {
    Start("", [](engine::PrefStore& prefs) { prefs.SetInt("UMP_initializeAds", 1); });
    // Only with this start-up do the simulated networks have an ad ready. Without it the same
    // scene shows how the stage goes on with none.
    if (adsReady) StartUp(10);
    AddAssets(tw());
    // The game manager and its cover are passed in as extra objects. The cover starts inactive, so
    // CoverUp is false until a break raises it.
    tw().LoadScene("Scene6", DecorationScene(json::parse(R"([
      {"id": "gm", "name": "GameManager", "components": [
        {"type": "GameManager", "LoadingScreen": {"ref": "cover"}}]},
      {"id": "cover", "name": "LoadingCover", "active": false}])")));
  }
  Scene6& scene() { return *tw()->FindObjectOfType<Scene6>(); }
  // Adds up both networks, so the tests do not depend on which of them serves the break.
  std::size_t AdsShown() {
    return Count("applovin", "ShowInterstitial") + Count("admob", "ShowInterstitialAd");
  }
  bool CoverUp() { return tw()->Find("LoadingCover") != nullptr; }
};

TEST_F(DecorationBreak, OnlyLeavingTheDecorationStageAsksForABreakAndOnlyWhenOneMayShow) {
  Open(true);
  // Checked first: if no ad could show, the absence of a break after the shape stage would prove
  // nothing.
  ASSERT_TRUE(game::GameManager::Instance.get()->ShouldShowAd());
  scene().Call("nxt_fun");  // shape stage to decoration: never a break
  EXPECT_EQ(Scene6::count(tw().world()), 1);
  EXPECT_FALSE(CoverUp());
  // Two seconds are longer than the 1.2 s delay of a break, so a late one would be caught too.
  tw().StepSeconds(2);
  EXPECT_EQ(AdsShown(), 0u);

  scene().Call("nxt_fun");  // decoration to cream: the break, then the stage 1.2 s later
  EXPECT_TRUE(CoverUp());
  EXPECT_EQ(Scene6::count(tw().world()), 1);
  tw().StepSeconds(1.1);
  EXPECT_EQ(Scene6::count(tw().world()), 1);
  // Now 1.3 s after the call. With the check at 1.1 s this encloses the delayed change of stage.
  tw().StepSeconds(0.2);
  EXPECT_EQ(Scene6::count(tw().world()), 2);
  EXPECT_EQ(AdsShown(), 1u);
  tw().StepSeconds(6);  // the simulated player closes the ad

  scene().Call("nxt_fun");  // cream to done: never a break
  EXPECT_EQ(Scene6::count(tw().world()), 0);
  EXPECT_FALSE(CoverUp());
  tw().StepSeconds(2);
  EXPECT_EQ(AdsShown(), 1u);
}

TEST_F(DecorationBreak, WithNoAdReadyTheDecorationStageGoesOnAtOnce) {
  Open(false);
  scene().Call("nxt_fun");
  // With no break in between, both calls take effect at once and the stage is 2 without a single
  // frame having run.
  scene().Call("nxt_fun");
  EXPECT_EQ(Scene6::count(tw().world()), 2);
  EXPECT_FALSE(CoverUp());
  // Waits well beyond the delay of a break, so an ad that was only postponed would still be
  // counted.
  tw().StepSeconds(3);
  EXPECT_EQ(AdsShown(), 0u);
}

}  // namespace
