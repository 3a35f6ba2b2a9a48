// The mixing machine: the closing sequence at count 9 with its ad break, the open button at 14,
// the way out at 16, counts that pass by, the machine buttons and the run's customer.
#include "game/kitchen/scene2.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/flow/game_manager.h"
#include "game/flow/loading_in_game.h"
#include "game/interaction/trigger_script.h"
#include "game/kitchen/scene1.h"
#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "tests/game/flow/flow_scenes.h"
#include "tests/support/game_world.h"

namespace {

using game::TriggerScript;
using json = nlohmann::json;

// Slots run from 0 to 21. MachineScene leaves slot 6 null, so 21 of them get an object.
constexpr int kSlots = 22;

// Builds the object for one slot of the controller's list. Its id and name are the same "t<slot>",
// so MachineScene can refer to it by id and the tests can find it by name. A slot without a case
// below stays a bare object, used just for being shown, hidden or moved.
json SlotObject(int slot) {
  const std::string id = "t" + std::to_string(slot);
  json object = {{"id", id}, {"name", id}, {"components", json::array()}};
  // The reference stays good while the switch adds keys to the object: nlohmann keeps objects in a
  // std::map by default, and inserting there does not move existing entries.
  auto& components = object["components"];
  switch (slot) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 18:
    case 20:
    case 21:
      // These start hidden, so when a test later finds t5 or t18 shown, the controller must have
      // done it.
      object["active"] = false;
      break;
    case 7:
      // Starts at order 3 so that the 20 expected two seconds into the closing sequence is a
      // visible change.
      components.push_back({{"type", "SpriteRenderer"}, {"order", 3}});
      break;
    case 8:
    case 9:
    case 13:
      components.push_back({{"type", "SpriteRenderer"}, {"enabled", false}});
      break;
    case 10:
      // This slot doubles as the controller's nextBtn. Its wait_val of 0.5 s adds to the 2 s
      // before the buttons lock, which is why the way-out test looks for the new scene at about
      // 2.6 s.
      object["parent"] = "canvas";
      object["position"] = {900, -200, 0};
      components = json::parse(R"([{"type": "RectTransform", "sizeDelta": [150, 150]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": {"ref": "t10", "type": "nxt_btn"}, "op": "nxt_fun", "arg": true}]},
        {"type": "nxt_btn", "nxtbtn": {"ref": "t10"}, "SceneName": "Scene4", "wait_val": 0.5}])");
      break;
    case 11:
    case 12:
    case 14:
    case 15:
      // Silent at load, so a source heard playing was started by the sequence.
      components.push_back({{"type", "AudioSource"}, {"clip", "Whirr"}, {"playOnAwake", false}});
      break;
    default:
      break;
  }
  return object;
}

json MachineScene() {
  // The three canvas buttons are 150 wide and their anchors lie at least 200 apart, so a tap on
  // one does not land on another.
  json scene = json::parse(R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "gm", "name": "GameManager", "components": [{"type": "GameManager", "LoadingScreen": {"ref": "cover"}}]},
    {"id": "cover", "name": "Cover", "parent": "gm", "active": false},
    {"id": "close", "name": "CloseButton", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [150, 150]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "machine", "type": "Scene2"}, "op": "machine_closefun"}]}]},
    {"id": "open", "name": "OpenButton", "parent": "canvas", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [150, 150]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "machine", "type": "Scene2"}, "op": "machine_openfun"}]}]},
    {"id": "back", "name": "BackButton", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchoredPosition": [-500, 250], "sizeDelta": [150, 150]}, {"type": "Image"},
      {"type": "Button"}]},
    {"id": "girl", "name": "Girl"}, {"id": "boy", "name": "Boy"},
    {"id": "girlWaving", "name": "GirlWaving"}, {"id": "boyWaving", "name": "BoyWaving"},
    {"id": "machine", "name": "Machine", "components": [{"type": "Scene2",
      "listofbtn": [{"ref": "close"}, {"ref": "open"}],
      "listofchar": [{"ref": "girl"}, {"ref": "boy"}],
      "listofchar1": [{"ref": "girlWaving"}, {"ref": "boyWaving"}],
      "Backbtn": {"ref": "back", "type": "Button"}, "nextBtn": {"ref": "t10", "type": "Button"}}]}
  ]})");
  json things = json::array();
  for (int slot = 0; slot < kSlots; ++slot) {
    // The gap still takes a place in the list. Without the null, t7 would slide into index 6 and
    // each later slot would be off by one.
    if (slot == 6) {
      things.push_back(nullptr);
      continue;
    }
    scene["objects"].push_back(SlotObject(slot));
    things.push_back({{"ref", "t" + std::to_string(slot)}});
  }
  // The machine is looked up again by id because the slot objects now stand behind it, and because
  // a reference taken before those push_backs could dangle once the array grew.
  for (auto& object : scene["objects"])
    if (object["id"] == "machine") object["components"][0]["listofthing"] = things;
  return scene;
}

class MixingMachine : public ::testing::Test {
 protected:
  MixingMachine() {
    // Sounding checks must fall within 0.3 s of a sound's start. For example t14 starts around 5.0
    // s and is checked at 5.2 s; a check at 5.4 s would miss it.
    tw.resources().AddClip({.name = "Whirr", .length = 0.3f});
    flow_test::AddHandOverScenes(tw, {"Scene4"});
  }
  void Load() { tw.LoadScene("Scene2", MachineScene()); }
  // Find passes over inactive objects, so a null result is how a hidden object shows itself.
  bool Shown(const std::string& name) { return tw->Find(name) != nullptr; }
  bool SpriteOn(const std::string& name) {
    return tw.Object(name).GetComponent<engine::SpriteRenderer>()->enabled();
  }
  bool Sounding(const std::string& name) {
    return tw.Object(name).GetComponent<engine::AudioSource>()->isPlaying();
  }
  // Walks the whole object list, since an inactive object cannot be reached through Find. The
  // first match wins, and an unknown name throws instead of returning a bad reference.
  engine::GameObject& Hidden(const std::string& name) {
    for (const auto& object : tw->objects())
      if (object->name() == name) return *object;
    throw std::runtime_error("no object " + name);
  }
  float X(const std::string& name) { return tw.Object(name).transform().localPosition.x; }
  // Runs game time up to `seconds` after `from`.
  void RunTo(double from, double seconds) { tw.StepSeconds(from + seconds - tw->time().time()); }

  // Built before the constructor body runs, which is why that body may already register clips.
  // GoogleTest makes a new fixture for each test, so counts do not carry over between tests.
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
};

TEST_F(MixingMachine, TheCustomerOfTheRunIsTheOneShown) {
  for (int customer : {0, 1}) {
    // char_value hands back a reference to a value held for the world, not for the scene, so it is
    // set before the load and is still there once the scene starts.
    game::Scene1::char_value(tw.world()) = customer;
    Load();
    EXPECT_EQ(Shown("Girl"), customer == 0);
    EXPECT_EQ(Shown("Boy"), customer == 1);
    EXPECT_FALSE(Shown("GirlWaving"));
    EXPECT_FALSE(Shown("BoyWaving"));
  }
}

TEST_F(MixingMachine, CountNineClosesTheMachineStepByStepAroundTheBreak) {
  Load();
  auto* manager = game::GameManager::Instance.get();
  ASSERT_NE(manager, nullptr);
  // The 5 is a marker for the break to overwrite. It still reads 5 at 0.95 s and reads 0 at 1.05
  // s, which places the request about 1 s after the count.
  manager->AfterCallingInterstatialads = 5;
  TriggerScript::val(tw.world()) = 9;
  tw.Step();
  // Taken after the step that noticed the count. The checks below mostly sit 0.05 s either side of
  // the moment a stage is due.
  const double t0 = tw->time().time();
  // Moving on to 10 in the same step keeps the next frame from starting the sequence again.
  EXPECT_EQ(TriggerScript::val(tw.world()), 10);
  EXPECT_TRUE(Sounding("t11"));

  RunTo(t0, 0.95);
  EXPECT_EQ(manager->AfterCallingInterstatialads, 5) << "the break came early";
  RunTo(t0, 1.05);
  EXPECT_EQ(manager->AfterCallingInterstatialads, 0) << "the break is asked with style 0";

  RunTo(t0, 1.95);
  EXPECT_FALSE(Shown("t5"));
  RunTo(t0, 2.05);
  EXPECT_EQ(tw.Object("t7").GetComponent<engine::SpriteRenderer>()->sortingOrder, 20);
  EXPECT_TRUE(Shown("t5") && Shown("t20") && Shown("t21"));
  // t19 has no "active" key and so starts shown; being absent here means this stage hid it.
  EXPECT_FALSE(Shown("t19"));

  RunTo(t0, 4.95);
  EXPECT_EQ(X("t4"), 0);
  EXPECT_FALSE(Sounding("t14"));
  // Caught in mid-slide: the parts still stand at 0 at 4.95 s and have reached their end positions
  // by 5.5 s.
  RunTo(t0, 5.2);
  EXPECT_TRUE(Sounding("t14"));
  EXPECT_GT(X("t4"), 0);
  RunTo(t0, 5.5);
  EXPECT_FLOAT_EQ(X("t4"), 3.95f);
  EXPECT_FLOAT_EQ(X("t16"), -3.95f);
  EXPECT_FLOAT_EQ(X("t17"), 2.3f);

  EXPECT_FALSE(Shown("t18"));
  RunTo(t0, 6.05);
  EXPECT_TRUE(Shown("t18") && Shown("t2"));
  EXPECT_TRUE(Sounding("t12"));
  EXPECT_FALSE(Shown("CloseButton"));
  EXPECT_TRUE(Shown("t0"));

  RunTo(t0, 7.05);
  EXPECT_FALSE(Shown("t0"));
  EXPECT_TRUE(Shown("t1"));
  EXPECT_TRUE(Sounding("t15"));
  EXPECT_TRUE(SpriteOn("t8"));
  EXPECT_EQ(TriggerScript::val(tw.world()), 10);
}

TEST_F(MixingMachine, FourteenShowsTheOpenButtonAndSixteenLeavesTwoSecondsLater) {
  Load();
  TriggerScript::val(tw.world()) = 14;
  tw.Step();
  EXPECT_EQ(TriggerScript::val(tw.world()), 15);
  EXPECT_TRUE(SpriteOn("t13"));
  ASSERT_TRUE(Shown("OpenButton"));

  tw.Tap("OpenButton");
  EXPECT_FALSE(Shown("OpenButton"));
  // t3 starts hidden and t9's renderer starts off, so these two show that the tap reached
  // machine_openfun.
  EXPECT_FALSE(Shown("t1"));
  EXPECT_TRUE(Shown("t0") && Shown("t3"));
  EXPECT_FALSE(SpriteOn("t13"));
  EXPECT_TRUE(SpriteOn("t9"));

  // t18 starts hidden, so it is switched on by hand to make its hiding at count 16 observable.
  Hidden("t18").SetActive(true);
  TriggerScript::val(tw.world()) = 16;
  tw.Step();
  // Unlike 9 and 14, which step on by one, 16 sets the count back to 0 for the next scene.
  EXPECT_EQ(TriggerScript::val(tw.world()), 0);
  EXPECT_EQ(tw->prefs().GetInt("s2btn"), 1);
  EXPECT_FALSE(Shown("t18"));
  // The waits add up from the count: 1.9 s with the buttons still enabled, 2.05 s with them
  // locked, 2.6 s with the loading scene up.
  tw.StepSeconds(1.9);
  EXPECT_TRUE(tw.Object("BackButton").GetComponent<engine::Button>()->enabled());
  EXPECT_TRUE(tw.Object("t10").GetComponent<engine::Button>()->enabled());
  tw.StepSeconds(0.15);
  EXPECT_FALSE(tw.Object("BackButton").GetComponent<engine::Button>()->enabled());
  EXPECT_FALSE(tw.Object("t10").GetComponent<engine::Button>()->enabled());
  tw.StepSeconds(0.55);
  EXPECT_EQ(flow_test::ActiveScene(tw), "LoadingInGame");
  EXPECT_EQ(game::LoadingInGame::sceneToBeLoad(tw.world()), "Scene4");
}

TEST_F(MixingMachine, CountsThatPassByTheThreeValuesDoNothing) {
  Load();
  // These are the neighbours of 9, 14 and 16. Each is held for 2.5 s, longer than the 2 s the exit
  // takes to lock the buttons, so a late reaction would show too.
  for (int passing : {8, 10, 13, 15, 17}) {
    SCOPED_TRACE(passing);
    TriggerScript::val(tw.world()) = passing;
    tw.StepSeconds(2.5);
    EXPECT_EQ(TriggerScript::val(tw.world()), passing);
  }
  EXPECT_FALSE(Sounding("t11"));
  EXPECT_FALSE(Shown("t5"));
  EXPECT_FALSE(Shown("OpenButton"));
  EXPECT_FALSE(tw->prefs().HasKey("s2btn"));
  EXPECT_EQ(flow_test::ActiveScene(tw), "Scene2");
}

// The tap brings about at once what the timed sequence spreads over its sixth and seventh second:
// the button and t0 go, t1 and t2 appear.
TEST_F(MixingMachine, TheCloseButtonClosesTheMachine) {
  Load();
  tw.Tap("CloseButton");
  EXPECT_FALSE(Shown("CloseButton"));
  EXPECT_FALSE(Shown("t0"));
  EXPECT_TRUE(Shown("t1") && Shown("t2"));
}

}  // namespace
