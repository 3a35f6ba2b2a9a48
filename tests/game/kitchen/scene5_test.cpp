// The oven scene's controller: the run's cake pictures, the four controls' looks (the same
// whether pressed once or twice), the next button of a scene completed before, and slots that
// are missing.
#include "game/kitchen/scene5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/kitchen/scene1.h"
#include "keys/prefs_keys.h"
#include "platform/engine/animator.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/render.h"
#include "tests/support/game_world.h"

namespace {

using json = nlohmann::json;
using game::Scene5;

json Ref(const std::string& id) {
  return {{"ref", id}};
}

json PictureList(const std::string& stem) {
  json list = json::array();
  for (int kind = 0; kind < 5; ++kind) list.push_back(stem + std::to_string(kind));
  return list;
}

// Slots 0-19 as the controller expects them; every look, control and hint starts `on` or off.
json OvenScene(bool on) {
  // `on` drives both the active flag of each slot object and the enabled flag of the collider,
  // animator and renderers, so one call gives a scene with these looks all on or all off.
  json objects = json::array();
  json things = json::array();
  for (int slot = 0; slot < 20; ++slot) {
    const std::string id = "s" + std::to_string(slot);
    json components = json::array();
    if (slot == 4) components.push_back({{"type", "BoxCollider"}, {"enabled", on}});
    if (slot == 5) components.push_back({{"type", "Animator"}, {"enabled", on}});
    if (slot >= 10 && slot <= 13)
      components.push_back({{"type", "SpriteRenderer"}, {"enabled", on}});
    if (slot >= 14 && slot <= 17)
      components.push_back({{"type", "SpriteRenderer"}, {"sprite", "Editor"}});
    if (slot == 19) components.push_back({{"type", "Button"}});
    json object = {{"id", id}, {"active", on}, {"components", components}};
    if (slot == 19) object["position"] = {800, -250, 3};
    objects.push_back(object);
    // Slot 18 is left empty but keeps its place, so that the next button stays at index 19. The
    // null is wrapped in json because both branches of the conditional need the same type.
    things.push_back(slot == 18 ? json(nullptr) : Ref(id));
  }
  // Given no name, so the tests find it by its id, and the log messages call it 'oven' too.
  objects.push_back({{"id", "oven"},
                     {"components",
                      {{{"type", "Scene5"},
                        {"listofbody", PictureList("Body")},
                        {"listofmix0", PictureList("MixA")},
                        {"listofmix1", PictureList("MixB")},
                        {"listofmix2", PictureList("MixC")},
                        {"listofthings", things}}}}});
  return {{"objects", objects}};
}

class OvenTest : public ::testing::Test {
 protected:
  // Sets up a complete scene from nothing. The sprites, cake kind and saved flag go in before the
  // scene is loaded, because the tests read the results right after loading without stepping.
  void Load(bool on = true, int cakeKind = 0) {
    // Throws away the previous world, so a test may load repeatedly without leftovers. References
    // obtained from oven() or Slot() before this call are dead afterwards.
    world_.emplace(testing_support::GameWorldOptions());
    for (const std::string stem : {"Body", "MixA", "MixB", "MixC"})
      for (int kind = 0; kind < 5; ++kind)
        tw().resources().AddSprite({.name = stem + std::to_string(kind)});
    tw().resources().AddSprite({.name = "Editor"});
    game::Scene1::cake_value(tw().world()) = cakeKind;
    if (prefs_) tw()->prefs().SetInt(keys::kS5btn, 1);
    tw().LoadScene("Scene5", OvenScene(on));
  }
  testing_support::TestWorld& tw() { return *world_; }
  Scene5& oven() { return *tw().Object("oven").GetComponent<Scene5>(); }
  // Goes through the controller's own list, so a test sees exactly the object that the controls
  // act on. Slot 18 must not be asked for, since its reference is empty.
  engine::GameObject& Slot(int slot) { return *oven().listofthings[slot].get(); }

  // What the controls change: objects shown, renderers, the collider and the animator on.
  std::map<int, bool> Looks() {
    // A snapshot of fourteen on/off states keyed by slot. Two snapshots can be compared as a
    // whole, so a control that touches a slot it should leave alone is caught as well.
    std::map<int, bool> looks;
    for (int slot : {0, 1, 2, 3, 6, 7, 8, 9}) looks[slot] = Slot(slot).activeSelf();
    for (int slot : {10, 11, 12, 13})
      looks[slot] = Slot(slot).GetComponent<engine::SpriteRenderer>()->enabled();
    looks[4] = Slot(4).GetComponent<engine::BoxCollider>()->enabled();
    looks[5] = Slot(5).GetComponent<engine::Animator>()->enabled();
    return looks;
  }

  // Must be set before Load, which then stores the completion flag in the new world's prefs.
  bool prefs_ = false;
  std::optional<testing_support::TestWorld> world_;
};

TEST_F(OvenTest, EachControlSetsItsLooksAndPressingItAgainChangesNothing) {
  const struct {
    const char* control;
    std::map<int, bool> changes;  // every other slot keeps its look
  } controls[] = {
      {"door_onbtn", {{1, false}, {3, false}, {2, true}}},
      {"door_offbtn",
       {{0, false}, {2, false}, {3, true}, {10, false}, {11, true}, {4, true}, {5, false}}},
      {"machine_onbtn",
       {{6, false},
        {8, false},
        {12, false},
        {9, true},
        {5, true},
        {2, true},
        {1, false},
        {3, false}}},
      {"machine_offbtn",
       {{7, false},
        {9, false},
        {12, false},
        {13, true},
        {4, true},
        {8, true},
        {5, false},
        {2, false},
        {3, true}}},
  };
  for (const auto& c : controls) {
    // Both starts are needed. door_onbtn turns 1 and 3 off and 2 on: from all on just the first
    // two can be seen to change, from all off just the last.
    for (bool on : {true, false}) {
      SCOPED_TRACE(std::string(c.control) + (on ? " from all on" : " from all off"));
      Load(on);
      // The expectation starts from what the scene looks like after loading, then overlays the
      // control's changes, so slots not listed must keep their state.
      std::map<int, bool> expected = Looks();
      for (const auto& [slot, look] : c.changes) expected[slot] = look;
      ASSERT_TRUE(oven().Call(c.control));
      EXPECT_EQ(Looks(), expected);
      // The second press must be harmless: a control that toggled its looks instead of setting
      // them would fail here.
      ASSERT_TRUE(oven().Call(c.control));
      EXPECT_EQ(Looks(), expected);
    }
  }
  // Only the door openings are counted.
  Load();
  // Two of these four calls are door_onbtn, hence the 2 below; closing the door and starting the
  // machine add nothing.
  for (const char* control : {"door_onbtn", "door_offbtn", "door_onbtn", "machine_onbtn"})
    oven().Call(control);
  EXPECT_EQ(oven().value, 2);
  EXPECT_TRUE(tw()->log().Contains("value= 2"));
}

TEST_F(OvenTest, TheCakeIsDrawnForTheRunsKind) {
  Load(true, 3);
  const char* expected[] = {"Body3", "MixA3", "MixB3", "MixC3"};
  // Slots 14 to 17 are the layers in the order body, first, second and third mix. Kind 3 selects
  // entry 3 of each list.
  for (int layer = 0; layer < 4; ++layer)
    EXPECT_EQ(Slot(14 + layer).GetComponent<engine::SpriteRenderer>()->sprite->name,
              expected[layer]);
  EXPECT_TRUE(tw()->log().Contains(" Scene 5 start "));
}

TEST_F(OvenTest, TheNextButtonStandsReadyOnlyOnceTheSceneWasCompleted) {
  Load();
  // Without the saved flag the button keeps the position from the scene, including its z of 3.
  // With the flag it is placed at (602, -250, 0), so z is set as well as x.
  EXPECT_EQ(Slot(19).transform().localPosition, (engine::Vector3{800, -250, 3}));
  prefs_ = true;
  Load();
  EXPECT_EQ(Slot(19).transform().localPosition, (engine::Vector3{602, -250, 0}));
}

TEST(OvenSlots, AMissingSlotIsReportedByTheCheckAndSkippedInPlay) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  game::Scene1::cake_value(tw.world()) = 4;
  // Covers three kinds of gap: nulls in slots 1 to 3, an object without the needed collider in
  // slot 4, and a list that ends before slot 19. The same object fills slots 0 and 4.
  tw.LoadScene("Scene5", json::parse(R"({"objects": [
                 {"id": "plain", "name": "Plain"},
                 {"id": "oven", "components": [{"type": "Scene5",
                   "listofbody": [], "listofthings": [{"ref": "plain"}, null, null, null,
                                                      {"ref": "plain"}]}]}]})"));
  auto& oven = *tw.Object("oven").GetComponent<Scene5>();
  std::vector<std::string> problems;
  // The check collects its findings as text in the vector, so one pass can report several gaps.
  oven.CheckSetup(problems);
  const auto has = [&](const std::string& text) {
    return std::find(problems.begin(), problems.end(), text) != problems.end();
  };
  EXPECT_TRUE(has("listofthings slot 1 (doorStart) is empty"));
  EXPECT_TRUE(has("listofthings slot 4 (cake) has no BoxCollider"));
  EXPECT_TRUE(has("listofthings slot 19 (next) is empty (it needs a Button)"));
  EXPECT_TRUE(has("listofbody has 0 entries; it needs 5 (a picture per cake kind)"));
  // This comes from loading, not from CheckSetup: cake kind 4 asks the empty picture list for
  // entry 4, and the controller logs it and carries on.
  EXPECT_TRUE(tw->log().Contains("listofbody slot 4 is empty; skipped"));

  // Call must still report success: a control skips the slots it cannot use and does the rest.
  for (const char* control : {"door_onbtn", "door_offbtn", "machine_onbtn", "machine_offbtn"})
    EXPECT_TRUE(oven.Call(control)) << control;
  EXPECT_TRUE(tw->log().Contains("Scene5 on 'oven': listofthings slot 1 is empty; skipped"));
  EXPECT_TRUE(tw->log().Contains("Scene5 on 'oven': listofthings slot 4 has no BoxCollider"));
  EXPECT_EQ(tw->Find("Plain"), nullptr);  // door_offbtn hid slot 0
  // One more frame shows that the controller also updates with these slots missing.
  tw.Step();
}

}  // namespace
