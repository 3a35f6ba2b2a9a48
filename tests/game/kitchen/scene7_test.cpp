// The packing and the finale: the cake from the decoration, the box picked, confirmed and
// closed, the two gifts, the way on to the finale, and a packing left half-way before.
#include "game/kitchen/scene7.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/kitchen/scene1.h"
#include "game/kitchen/scene6.h"
#include "game/kitchen/scene8.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "tests/support/game_world.h"

namespace {

using json = nlohmann::json;
using game::Scene7;
using game::scrollPanel;

// Builds the JSON reference to an object by id; the lists of this scene hold whole game objects.
json Ref(const std::string& id) {
  return {{"ref", id}};
}

// Box designs 0-3, each drawn with its seven parts; four gifts in two panels.
json PackingScene() {
  json objects = json::array();
  const auto add = [&](json object) { objects.push_back(std::move(object)); };
  const auto picture = [](bool enabled = true) {
    return json{{"type", "SpriteRenderer"}, {"enabled", enabled}};
  };
  json layers = json::array();
  for (int i = 0; i < 4; ++i) {
    add({{"id", "layer" + std::to_string(i)}, {"components", {picture()}}});
    layers.push_back(Ref("layer" + std::to_string(i)));
  }
  json things = json::array();
  for (int slot = 0; slot < 15; ++slot) {
    const std::string id = "t" + std::to_string(slot);
    json components = json::array();
    // The slots left out here carry no renderer, so Picture and Drawn must not be called for them.
    // Slots 10, 12 and 14 have one that starts switched off, as the controller turns them on
    // during the packing.
    if (slot != 0 && slot != 1 && slot != 7 && slot != 9 && slot != 13)
      components.push_back(picture(slot != 10 && slot != 12 && slot != 14));
    // The collider of slot 11 starts off and comes on only when the box is confirmed.
    if (slot == 11) components.push_back({{"type", "BoxCollider"}, {"enabled", false}});
    // The slots listed here start hidden, among them 6 and 13, which appear when the box has been
    // closed.
    const bool startsShown = slot != 2 && slot != 3 && slot != 6 && slot != 9 && slot != 13;
    add({{"id", id}, {"active", startsShown}, {"components", components}});
    things.push_back(Ref(id));
  }
  json fields = {{"type", "Scene7"}, {"listofcakeobj", layers}, {"listofthings", things}};
  // The name gives the part first and the design second: "Box42" is part 4 of design 2. The tests
  // rely on this to see that all parts come from one design.
  for (int part = 0; part < 7; ++part)
    for (int design = 0; design < 4; ++design)
      fields["listofbox" + std::to_string(part)].push_back("Box" + std::to_string(part) +
                                                           std::to_string(design));
  add({{"id", "packing"}, {"components", {fields}}});

  add({{"id", "canvas"}, {"components", {{{"type", "RectTransform"}, {"type", "Canvas"}}}}});
  json gifts = json::array();
  for (int i = 0; i < 4; ++i) {
    const std::string id = "gift" + std::to_string(i);
    add({{"id", id},
         {"parent", "canvas"},
         {"components",
          {{{"type", "RectTransform"}},
           {{"type", "Image"}, {"sprite", "Gift" + std::to_string(i)}}}}});
    gifts.push_back(Ref(id));
  }
  add({{"id", "panelBox"}});
  add({{"id", "panel1"}});
  // The second gift panel waits hidden until the first gift is confirmed.
  add({{"id", "panel2"}, {"active", false}});
  add({{"id", "giftHint"}});
  add({{"id", "picked"}, {"active", false}, {"components", {picture()}}});
  add({{"id", "pickedGlow"}, {"active", false}});
  // The ring is an active object with its renderer off, while the glow above is an inactive
  // object, so the tests have to read the two in different ways.
  add({{"id", "pickedRing"}, {"components", {picture(false)}}});
  add({{"id", "gifts"},
       {"components",
        {{{"type", "scrollPanel"},
          {"listofscrolbar", {Ref("panelBox"), Ref("panel1"), Ref("panel2")}},
          {"listofbtn", gifts},
          {"listofobj_false", {Ref("giftHint")}},
          {"listofthings", {Ref("picked"), Ref("pickedGlow"), Ref("pickedRing")}}}}}});
  return {{"objects", objects}};
}

// The three pictures have no sprite here, so whatever they show in the finale has come from the
// packing. The two characters get names because the test finds them by name.
json FinaleScene() {
  return json::parse(R"({"objects": [
    {"id": "box", "components": [{"type": "SpriteRenderer"}]},
    {"id": "gift1", "components": [{"type": "SpriteRenderer"}]},
    {"id": "gift2", "components": [{"type": "SpriteRenderer"}]},
    {"id": "girl", "name": "Girl"}, {"id": "boy", "name": "Boy"},
    {"id": "finale", "components": [{"type": "Scene8",
      "listofbox": [{"ref": "box"}, {"ref": "gift1"}, {"ref": "gift2"}],
      "listofchar": [{"ref": "girl"}, {"ref": "boy"}]}]}]})");
}

// One world lasts for the whole test, and Enter only loads the scene again. Values kept per world,
// such as the picked design and the picture count, therefore survive from one packing to the next,
// which the later tests need.
class PackingTest : public ::testing::Test {
 protected:
  PackingTest() : tw_(testing_support::GameWorldOptions()) {
    for (int part = 0; part < 7; ++part)
      for (int design = 0; design < 4; ++design)
        tw_.resources().AddSprite({.name = "Box" + std::to_string(part) + std::to_string(design)});
    for (const char* name : {"Gift0", "Gift1", "Gift2", "Gift3", "Cake", "Shape", "Deco"})
      tw_.resources().AddSprite({.name = name});
    // Added up front, since the gifts' last step loads this scene by itself.
    tw_->scenes().AddScene("Scene8", FinaleScene());
  }
  void Enter() {
    // Plays the part of the decoration scene. It has to be set before the load, when the layers
    // take their pictures. The last slot is null to cover a cake without cream.
    game::Scene6::moveobj(tw_.world()) = {Sprite("Cake"), Sprite("Shape"), Sprite("Deco"), nullptr};
    tw_.LoadScene("Scene7", PackingScene());
  }
  const engine::Sprite* Sprite(const char* name) { return tw_.resources().FindSprite(name); }
  Scene7& box() { return *tw_->FindObjectOfType<Scene7>(); }
  scrollPanel& gifts() { return *tw_->FindObjectOfType<scrollPanel>(); }
  engine::GameObject& Thing(int slot) { return *box().listofthings[slot].get(); }
  engine::SpriteRenderer& Picture(int slot) {
    return *Thing(slot).GetComponent<engine::SpriteRenderer>();
  }
  std::string Drawn(int slot) {
    const auto* sprite = Picture(slot).sprite;
    return sprite ? sprite->name : "none";
  }
  static std::string Name(const engine::Sprite* sprite) { return sprite ? sprite->name : "none"; }
  // A gift picked, then confirmed.
  void Gift(int option) {
    // A failed ASSERT leaves only this helper, and the calling test goes on to its own checks.
    ASSERT_TRUE(gifts().Call("btn_click", option));
    ASSERT_TRUE(gifts().Call("ok_fun"));
  }

  testing_support::TestWorld tw_;
};

TEST_F(PackingTest, APackingInItsOrderEndsInTheFinaleWithItsThreePictures) {
  // The character value decides who appears in the finale: with 1 the boy is shown and the girl
  // hidden.
  game::Scene1::char_value(tw_.world()) = 1;
  Enter();
  EXPECT_EQ(Name(box().listofcakeobj[1]->GetComponent<engine::SpriteRenderer>()->sprite), "Shape");
  // The null cream is passed through as an empty picture.
  EXPECT_EQ(box().listofcakeobj[3]->GetComponent<engine::SpriteRenderer>()->sprite, nullptr);
  EXPECT_FALSE(Picture(14).enabled());
  // The waits of 1.65 s and then 0.1 s enclose the 1.7 s at which the hint appears.
  tw_.StepSeconds(1.65);
  EXPECT_FALSE(Picture(14).enabled()) << "the hint comes 1.7 s in";
  tw_.StepSeconds(0.1);
  EXPECT_TRUE(Picture(14).enabled());

  // Several designs picked: the last one counts.
  for (int design : {0, 3, 2}) ASSERT_TRUE(box().Call("btn_click", design));
  EXPECT_EQ(Scene7::value(tw_.world()), 2);
  // Picking a design removes the hint and brings up the confirmation.
  EXPECT_FALSE(Picture(14).enabled());
  EXPECT_TRUE(Picture(10).enabled());
  EXPECT_TRUE(Thing(9).activeSelf());
  // Pairs each slot with the sprite it must show for design 2. Part 4 is missing on purpose: it is
  // not drawn here but handed on as the picture of the closed box.
  const std::pair<int, const char*> parts[] = {{8, "Box02"}, {5, "Box12"}, {4, "Box22"},
                                               {6, "Box32"}, {2, "Box52"}, {3, "Box62"}};
  for (const auto& [slot, sprite] : parts) EXPECT_EQ(Drawn(slot), sprite) << slot;

  ASSERT_TRUE(box().Call("ok_btn"));
  // Picture 0 is the box and pictures 1 and 2 are the gifts. The count is the index of the next
  // picture to fill, so it is 1 from here on.
  EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[0]), "Box42");
  EXPECT_FALSE(Picture(10).enabled());
  EXPECT_FALSE(Thing(7).activeSelf());
  EXPECT_TRUE(Picture(12).enabled());
  EXPECT_TRUE(Thing(11).GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_EQ(scrollPanel::count(tw_.world()), 1);

  // The two closing steps, then the closed box.
  ASSERT_TRUE(box().Call("box_btn", 0));
  EXPECT_FALSE(Thing(0).activeSelf());
  EXPECT_TRUE(Thing(2).activeSelf());
  EXPECT_FALSE(Thing(4).activeSelf());
  tw_.Step(3);
  // Several frames after the first step the closed box is still hidden, as it waits for two steps.
  EXPECT_FALSE(Thing(6).activeSelf());
  ASSERT_TRUE(box().Call("box_btn", 1));
  tw_.Step(3);
  EXPECT_TRUE(Thing(6).activeSelf());
  EXPECT_TRUE(Thing(13).activeSelf());
  // The step counter is back at 0, ready for another packing.
  EXPECT_EQ(Scene7::count(tw_.world()), 0);

  // The gifts: picks before a confirmation keep the last one.
  ASSERT_TRUE(gifts().Call("btn_click", 3));
  EXPECT_FALSE(tw_->Find("giftHint"));
  EXPECT_TRUE(tw_->Find("pickedGlow"));
  EXPECT_TRUE(tw_.Object("pickedRing").GetComponent<engine::SpriteRenderer>()->enabled());
  // Gift 3 was picked but not confirmed, so picking gift 1 replaces it and only "Gift1" is stored.
  Gift(1);
  EXPECT_FALSE(tw_.Object("pickedRing").GetComponent<engine::SpriteRenderer>()->enabled());
  EXPECT_FALSE(tw_->Find("panel1"));
  EXPECT_TRUE(tw_->Find("panel2"));
  EXPECT_EQ(scrollPanel::count(tw_.world()), 2);
  Gift(2);
  EXPECT_FALSE(tw_->Find("panel2"));
  // The second gift takes the count to 3, which is logged, and then back to 0, so the next packing
  // starts with picture 0.
  EXPECT_EQ(scrollPanel::count(tw_.world()), 0);
  EXPECT_TRUE(tw_->log().Contains("count =3"));
  EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[1]), "Gift1");
  EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[2]), "Gift2");

  ASSERT_TRUE(gifts().Call("wait_nxt"));
  // The scene change takes effect with the next step, not inside the call.
  tw_.Step();
  EXPECT_EQ(tw_->scenes().activeScene().name, "Scene8");
  const auto* finale = tw_->FindObjectOfType<game::Scene8>();
  const char* shown[] = {"Box42", "Gift1", "Gift2"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Name(finale->listofbox[i]->GetComponent<engine::SpriteRenderer>()->sprite), shown[i]);
  EXPECT_EQ(tw_->Find("Girl"), nullptr);
  EXPECT_NE(tw_->Find("Boy"), nullptr);
  EXPECT_EQ(tw_->prefs().GetInt("inAppRateing", 0), 1);
  // A second finale leaves the stored value at 1: it is a mark that is set, not a number that
  // grows with each visit.
  tw_.LoadScene("Scene8");
  EXPECT_EQ(tw_->prefs().GetInt("inAppRateing", 0), 1);
}

TEST_F(PackingTest, ConfirmingWithoutAPickHandsOverTheLastPickedDesign) {
  Enter();
  ASSERT_TRUE(box().Call("ok_btn"));
  // Nothing was picked, so the design value is still its initial 0, and part 4 of design 0 is
  // handed over.
  EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[0]),
            "Box40");              // the first packing of the program
  Scene7::value(tw_.world()) = 3;  // what an earlier packing picked
  // Entering again does not clear the picked design, so confirming at once uses the 3 set above.
  Enter();
  ASSERT_TRUE(box().Call("ok_btn"));
  EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[0]), "Box43");
}

// The box appears by the number of closing steps, not by which ones they were.
TEST_F(PackingTest, TheSameClosingStepTwiceCountsTwiceAndShowsTheBox) {
  Enter();
  box().Call("btn_click", 1);
  box().Call("ok_btn");
  box().Call("box_btn", 0);
  box().Call("box_btn", 0);
  tw_.Step(3);
  EXPECT_TRUE(Thing(6).activeSelf());
  EXPECT_TRUE(Thing(1).activeSelf());  // the second step never ran
}

// Leaves a packing with one or two pictures filled and then runs a full one. If entering did not
// reset the count, the new box would land in a gift's place and the gifts would move on with it.
TEST_F(PackingTest, APackingLeftHalfWayLeavesNothingInTheNextOnesFinale) {
  for (int leftAfter : {1, 2}) {
    SCOPED_TRACE(leftAfter == 1 ? "left after the box" : "left after the first gift");
    Enter();
    box().Call("btn_click", 0);
    box().Call("ok_btn");
    if (leftAfter == 2) Gift(0);
    // Makes sure the count really is half-way; otherwise the run below would have nothing left
    // over to deal with.
    ASSERT_EQ(scrollPanel::count(tw_.world()), leftAfter);

    // The next run packs in full: its box, then its two gifts, in their places.
    Enter();
    box().Call("btn_click", 3);
    box().Call("ok_btn");
    box().Call("ok_btn");  // a second tap on the confirmation
    // The second confirmation does not count again. If it did, the first gift would be stored as
    // picture 2 and picture 1 would keep an old one.
    EXPECT_EQ(scrollPanel::count(tw_.world()), 1);
    box().Call("box_btn", 0);
    box().Call("box_btn", 1);
    tw_.Step(3);
    EXPECT_TRUE(Thing(6).activeSelf());
    Gift(3);
    Gift(1);
    EXPECT_EQ(scrollPanel::count(tw_.world()), 0);
    // The results are checked slot by slot, since a leftover count would show up as the right
    // pictures in the wrong places.
    EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[0]), "Box43");
    EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[1]), "Gift3");
    EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[2]), "Gift1");
  }
  // A confirmation with the count past the three pictures stores nothing.
  scrollPanel::count(tw_.world()) = 5;
  gifts().Call("btn_click", 2);
  // The call itself succeeds. With valid indices 0-2, a count of 5 is answered by a log entry, and
  // the pictures stay as they were.
  EXPECT_TRUE(gifts().Call("ok_fun"));
  EXPECT_EQ(Name(scrollPanel::moveobj(tw_.world())[2]), "Gift1");
  EXPECT_TRUE(tw_->log().Contains("scrollPanel: no picture 5 to fill; the pick is not stored"));
}

}  // namespace
