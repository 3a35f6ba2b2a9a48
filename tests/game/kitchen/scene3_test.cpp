// The shaping machine: the run's cake base and shape, the carrier rolling in, the machine-on
// button that waits for it, on and off, the carrier rolling out and the way to "Scene5".
#include "game/kitchen/scene3.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/flow/loading_in_game.h"
#include "game/kitchen/scene1.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/prefs.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "tests/game/flow/flow_scenes.h"
#include "tests/support/game_world.h"

namespace {

using json = nlohmann::json;

// Gives the names stem0 to stem4, one per cake kind. They must match the sprites the fixture
// registers, because the scene refers to pictures by name.
json Pictures(const std::string& stem) {
  json list = json::array();
  for (int kind = 0; kind < 5; ++kind) list.push_back(stem + std::to_string(kind));
  return list;
}

// The order of listofthings is what the controller works by, so an entry must not be moved. Base
// and Shape are children of the carrier and travel with it. Steam, Flour and Rolling loop, so when
// one is found not playing it was stopped and did not simply run out.
json ShapingScene() {
  json scene = json::parse(R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "on", "name": "OnButton", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchoredPosition": [-200, -250], "sizeDelta": [160, 160]}, {"type": "Image"},
      {"type": "Button", "interactable": false,
       "onClick": [{"target": {"ref": "shaper", "type": "Scene3"}, "op": "machineon_fun"}]}]},
    {"id": "off", "name": "OffButton", "parent": "canvas", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [200, -250], "sizeDelta": [160, 160]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "shaper", "type": "Scene3"}, "op": "machineoff_fun"}]}]},
    {"id": "back", "name": "BackButton", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchoredPosition": [-550, 280], "sizeDelta": [150, 150]}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "next", "name": "NextButton", "parent": "canvas", "position": [900, 0, 0], "components": [
      {"type": "RectTransform", "anchoredPosition": [-90, 280], "sizeDelta": [150, 150]}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "press", "name": "Press", "components": [{"type": "Animator", "enabled": false, "states": [{"name": "Press", "loop": true}]}]},
    {"id": "roller", "name": "Roller", "components": [{"type": "Animator", "enabled": false, "states": [{"name": "Roll", "loop": true}]}]},
    {"id": "carrier", "name": "Carrier"},
    {"id": "wheel", "name": "Wheel", "parent": "carrier", "components": [{"type": "Animator", "enabled": false, "states": [{"name": "Spin", "loop": true}]}]},
    {"id": "base", "name": "Base", "parent": "carrier", "components": [{"type": "SpriteRenderer"}]},
    {"id": "shape", "name": "Shape", "parent": "carrier", "components": [{"type": "SpriteRenderer"}]},
    {"id": "hint", "name": "Hint", "components": [{"type": "SpriteRenderer", "enabled": false}]},
    {"id": "steam", "name": "Steam", "components": [{"type": "ParticleSystem", "playOnAwake": false, "loop": true}]},
    {"id": "flour", "name": "Flour", "components": [{"type": "ParticleSystem", "playOnAwake": false, "loop": true}]},
    {"id": "rolling", "name": "Rolling", "components": [{"type": "AudioSource", "clip": "Rumble", "loop": true}]},
    {"id": "burst", "name": "Burst", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
    {"id": "jingle", "name": "Jingle", "components": [{"type": "AudioSource", "clip": "Rumble", "playOnAwake": false}]},
    {"id": "shaper", "name": "Shaper", "components": [{"type": "Scene3",
      "listofthings": [{"ref": "on"}, {"ref": "off"}, {"ref": "press"}, {"ref": "roller"}, {"ref": "carrier"},
                       {"ref": "base"}, {"ref": "shape"}, {"ref": "hint"}, {"ref": "steam"}, {"ref": "flour"},
                       {"ref": "rolling"}, {"ref": "burst"}, {"ref": "next"}, {"ref": "jingle"}],
      "listofwheel": [{"ref": "wheel"}],
      "backBtn": {"ref": "back", "type": "Button"}, "NextBtn": {"ref": "next", "type": "Button"}}]}
  ]})");
  // Relies on the shaper being the last object in the text above. An object added after it would
  // receive the picture lists instead.
  auto& controller = scene["objects"].back()["components"][0];
  controller["listofcakebase"] = Pictures("Base");
  controller["listofcakeshape"] = Pictures("Shape");
  return scene;
}

class ShapingMachine : public ::testing::Test {
 protected:
  ShapingMachine() {
    // Registered before a scene is loaded, so that the picture names in its lists can be resolved
    // to sprites.
    for (int kind = 0; kind < 5; ++kind) {
      tw.resources().AddSprite({.name = "Base" + std::to_string(kind)});
      tw.resources().AddSprite({.name = "Shape" + std::to_string(kind)});
    }
    // One second long: Jingle does not loop, so it has to be checked within a second of its start.
    // It starts about 3 s after the machine is switched off and is checked at 3.05 s.
    tw.resources().AddClip({.name = "Rumble", .length = 1});
    flow_test::AddHandOverScenes(tw, {"Scene5"});
  }
  bool Shown(const char* name) { return tw->Find(name) != nullptr; }
  // The object must carry a T, since the result of GetComponent is dereferenced directly.
  template <class T>
  T& Part(const char* name) {
    return *tw.Object(name).GetComponent<T>();
  }
  // Reads the interactable flag, not whether the component is enabled: here the controller locks
  // its buttons through interactable.
  bool Clickable(const char* name) { return Part<engine::Button>(name).interactable; }

  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
};

TEST_F(ShapingMachine, TheCarrierBringsTheRunsCakeOnAndOffAndRollsOutToScene5) {
  // Has to come before the load, because the sprites are checked right after it with no step in
  // between. Kind 3 picks Base3 and Shape3 from the lists.
  game::Scene1::cake_value(tw.world()) = 3;
  tw.LoadScene("Scene3", ShapingScene());
  EXPECT_EQ(Part<engine::SpriteRenderer>("Base").sprite, tw.resources().FindSprite("Base3"));
  EXPECT_EQ(Part<engine::SpriteRenderer>("Shape").sprite, tw.resources().FindSprite("Shape3"));
  EXPECT_TRUE(Part<engine::Animator>("Wheel").enabled());
  EXPECT_TRUE(Part<engine::AudioSource>("Rolling").isPlaying());

  // The machine-on button does not react while the carrier rolls in.
  tw.StepSeconds(1.5);
  // Halfway through the roll-in the button is visible but not interactable, so the tap must leave
  // machineon_fun uncalled and OffButton hidden.
  tw.Tap("OnButton");
  EXPECT_FALSE(Shown("OffButton"));
  EXPECT_FALSE(Part<engine::SpriteRenderer>("Hint").enabled());
  // 1.5 s plus 1.45 s is 2.95 s, just short of the 3 s roll-in. The next 0.1 s crosses it, and the
  // button unlocks together with the carrier's arrival.
  tw.StepSeconds(1.45);
  EXPECT_FALSE(Clickable("OnButton"));
  tw.StepSeconds(0.1);
  EXPECT_FLOAT_EQ(tw.Object("Carrier").transform().localPosition.x, 7.92f);
  EXPECT_TRUE(Clickable("OnButton"));
  EXPECT_TRUE(Part<engine::SpriteRenderer>("Hint").enabled());
  // The rolling sound and the turning wheel belong to the movement, so both end when the carrier
  // stands still.
  EXPECT_FALSE(Part<engine::AudioSource>("Rolling").isPlaying());
  EXPECT_FALSE(Part<engine::Animator>("Wheel").enabled());

  tw.Tap("OnButton");
  EXPECT_FALSE(Shown("OnButton"));
  EXPECT_TRUE(Shown("OffButton"));
  EXPECT_FALSE(Part<engine::SpriteRenderer>("Hint").enabled());
  EXPECT_TRUE(Part<engine::ParticleSystem>("Steam").isPlaying());
  EXPECT_TRUE(Part<engine::ParticleSystem>("Flour").isPlaying());
  EXPECT_TRUE(Part<engine::Animator>("Press").enabled());
  EXPECT_TRUE(Part<engine::Animator>("Roller").enabled());

  tw.Tap("OffButton");
  // Zero point for the rest of the test. Each later step runs to "off plus so many seconds" by
  // subtracting the current time, so small overshoots of the frame steps do not pile up.
  const double off = tw->time().time();
  EXPECT_FALSE(Shown("OffButton"));
  EXPECT_TRUE(Shown("OnButton"));
  // The button returns to view but stays locked, so the machine cannot be started again while the
  // carrier is about to leave.
  EXPECT_FALSE(Clickable("OnButton"));
  EXPECT_FALSE(Part<engine::ParticleSystem>("Steam").isPlaying());
  EXPECT_FALSE(Part<engine::ParticleSystem>("Flour").isPlaying());

  // One second after switching off, the roller has stopped and the carrier has begun to roll out,
  // while Press keeps moving.
  tw.StepSeconds(off + 1.05 - tw->time().time());
  EXPECT_FALSE(Part<engine::Animator>("Roller").enabled());
  EXPECT_TRUE(Part<engine::Animator>("Press").enabled());
  EXPECT_TRUE(Part<engine::AudioSource>("Rolling").isPlaying());
  EXPECT_TRUE(Part<engine::Animator>("Wheel").enabled());
  // Still open at this point and at 2.95 s: the lock comes with the celebration at 3 s, not with
  // the start of the roll-out.
  EXPECT_TRUE(Clickable("NextButton"));
  tw.StepSeconds(off + 2.95 - tw->time().time());
  EXPECT_TRUE(Clickable("NextButton")) << "locked only 3 s after the machine stops";

  tw.StepSeconds(off + 3.05 - tw->time().time());
  EXPECT_FALSE(Clickable("NextButton"));
  EXPECT_FALSE(Clickable("BackButton"));
  EXPECT_TRUE(Part<engine::ParticleSystem>("Burst").isPlaying());
  EXPECT_TRUE(Part<engine::AudioSource>("Jingle").isPlaying());
  // The completion is recorded at 3 s, before the scene changes, so it is already stored when the
  // next scene loads.
  EXPECT_EQ(tw->prefs().GetInt("s3btn"), 1);

  // The roll-out takes 3 s like the roll-in: it begins about 1 s after switching off and has ended
  // by 4.05 s, 7.93 units further on. The scene must not change before the carrier is out.
  tw.StepSeconds(off + 4.05 - tw->time().time());
  EXPECT_FLOAT_EQ(tw.Object("Carrier").transform().localPosition.x, 15.85f);
  EXPECT_EQ(flow_test::ActiveScene(tw), "Scene3");
  // The hand-over therefore falls between 4.05 s and 4.55 s. The loading scene comes up first,
  // with Scene5 noted as its target.
  tw.StepSeconds(off + 4.55 - tw->time().time());
  EXPECT_EQ(flow_test::ActiveScene(tw), "LoadingInGame");
  EXPECT_EQ(game::LoadingInGame::sceneToBeLoad(tw.world()), "Scene5");
}

}  // namespace
