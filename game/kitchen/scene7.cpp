// The packing scene's controllers.
#include "game/kitchen/scene7.h"

#include "game/kitchen/entries.h"
#include "game/kitchen/scene6.h"
#include "game/state/run.h"
#include "platform/engine/physics.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

// ---- Scene7 -----------------------------------------------------------------------------

int& Scene7::value(engine::World& world) {
  // Kept in the run, so that ok_btn can find the design picked earlier in btn_click.
  return Run::Of(world).boxDesign;
}

int& Scene7::count(engine::World& world) {
  // Shared by three places: box_btn raises it, FixedUpdate watches it, and ok_btn and
  // scrollPanel::ok_fun set it back to 0.
  return Run::Of(world).closingSteps;
}

void Scene7::Awake() {
  const kitchen::Slots<CakeLayer> layers(*this, listofcakeobj, "listofcakeobj");
  // Reads the four pictures that Scene6 stored when the cake was finished. The slot number doubles
  // as the array index, so the slots in kCakeLayers must stay within 0 to 3 and keep the order
  // cake, shape, decoration, cream.
  const auto& cake = Scene6::moveobj(world());
  for (const auto& spec : kCakeLayers)
    layers.SetSprite(spec.slot, cake[static_cast<std::size_t>(spec.slot)]);
}

void Scene7::Start() {
  world().log().Info(" Scene 7 start ");
  Invoke("wait_hand", kPlan.handDelay);
}

void Scene7::wait_hand() {
  Things().ShowSprite(Thing::designHint, true);
}

// Polls the counter instead of being called by box_btn. Since steps refers to the stored value,
// setting it to 0 makes the next pass return early, so the closed box and the first gift panel are
// switched on once per closing.
void Scene7::FixedUpdate() {
  int& steps = count(world());
  if (steps != kPlan.closingSteps) return;
  steps = 0;
  Things().SetActive(Thing::boxClosed, true);
  Things().SetActive(Thing::giftPanel1, true);
}

void Scene7::CheckSetup(std::vector<std::string>& problems) const {
  kitchen::Slots<CakeLayer>(*this, listofcakeobj, "listofcakeobj").Check(problems, kCakeLayers);
  Things().Check(problems, kThings);
  // Every part list has a picture for each design of the first.
  const std::pair<const Sprites&, const char*> lists[] = {
      {listofbox1, "listofbox1"}, {listofbox2, "listofbox2"}, {listofbox3, "listofbox3"},
      {listofbox4, "listofbox4"}, {listofbox5, "listofbox5"}, {listofbox6, "listofbox6"}};
  for (const auto& [list, field] : lists)
    kitchen::ExpectAtLeast(problems, list.size(), listofbox0.size(), field,
                           "a picture per box design of listofbox0");
}

// Previews a design and can be called again with another before ok_btn confirms one. The closed
// flaps and closed box are drawn now too, because box_btn and FixedUpdate only switch those
// objects on and never choose their pictures. listofbox4 is left out here: ok_btn stores its
// picture for the finished box.
void Scene7::btn_click(int val) {
  value(world()) = val;
  Things().ShowSprite(Thing::designHint, false);
  Things().ShowSprite(Thing::glow, true);
  Things().SetActive(Thing::ok, true);
  Draw(Thing::boxBack, listofbox0, "listofbox0", val);
  Draw(Thing::flapRightOpen, listofbox1, "listofbox1", val);
  Draw(Thing::flapLeftOpen, listofbox2, "listofbox2", val);
  Draw(Thing::boxClosed, listofbox3, "listofbox3", val);
  Draw(Thing::flapLeftClosed, listofbox5, "listofbox5", val);
  Draw(Thing::flapRightClosed, listofbox6, "listofbox6", val);
}

void Scene7::ok_btn() {
  Things().ShowSprite(Thing::glow, false);
  // Hidden here as well as in btn_click, since the delayed wait_hand may have shown it after the
  // design was picked.
  Things().ShowSprite(Thing::designHint, false);
  if (const auto* finished = kitchen::Entry(*this, listofbox4, "listofbox4", value(world())))
    scrollPanel::moveobj(world())[Run::kBox] = *finished;
  Things().SetActive(Thing::designPanel, false);
  Things().ShowSprite(Thing::cakeHint, true);
  Things().EnableCollider(Thing::cakeGroup, true);
  // The confirmed box is the first picture of this packing, whatever an earlier packing left
  // half-way: the gifts follow at 1 and 2, and the box closes from its first step.
  scrollPanel::count(world()) = 1;
  count(world()) = 0;
}

// Closing a flap hides its control and swaps the open picture for the closed one. The flaps can be
// closed in either order, because the counter records how many steps were made and not which.
void Scene7::box_btn(int val) {
  const auto things = Things();
  if (val == kLeftFlap) {
    things.SetActive(Thing::closeLeft, false);
    things.SetActive(Thing::flapLeftClosed, true);
    things.SetActive(Thing::flapLeftOpen, false);
  } else if (val == kRightFlap) {
    things.SetActive(Thing::closeRight, false);
    things.SetActive(Thing::flapRightClosed, true);
    things.SetActive(Thing::flapRightOpen, false);
  }
  ++count(world());
}

// Changes the picture only when both the renderer and the list entry are found; otherwise the slot
// keeps what it showed before. The field name is passed along for Entry's use.
void Scene7::Draw(Thing slot, const Sprites& list, const char* field, int design) {
  auto* renderer = Things().Get<engine::SpriteRenderer>(slot);
  const auto* sprite = kitchen::Entry(*this, list, field, design);
  if (renderer && sprite) renderer->sprite = *sprite;
}

// ---- scrollPanel ------------------------------------------------------------------------

std::array<const engine::Sprite*, 3>& scrollPanel::moveobj(engine::World& world) {
  return Run::Of(world).packing;
}

int& scrollPanel::count(engine::World& world) {
  return Run::Of(world).packed;
}

void scrollPanel::CheckSetup(std::vector<std::string>& problems) const {
  Things().Check(problems, kThings);
  Panels().Check(problems, kPanels);
  // Each option needs an Image because btn_click copies its sprite from there.
  const kitchen::SlotList options(*this, listofbtn, "listofbtn");
  for (std::size_t i = 0; i < listofbtn.size(); ++i)
    options.CheckAt(problems, i, "an option", kitchen::Holds::Image);
}

void scrollPanel::SceneTargets(std::vector<std::string>& scenes) const {
  scenes.push_back(kFinale);
}

// Only shows the pick; nothing is stored until ok_fun, so the player can change options freely
// before confirming.
void scrollPanel::btn_click(int val) {
  for (const auto& object : listofobj_false)
    if (auto* o = object.get()) o->SetActive(false);
  const auto things = Things();
  auto* shown = things.Get<engine::SpriteRenderer>(Thing::giftShown);
  const engine::Image* option = nullptr;
  // A negative value is caught before the cast, because as an unsigned index -1 would become a
  // huge number. In that case, or when no image is found, the previously shown gift stays.
  if (val >= 0)
    option = kitchen::SlotList(*this, listofbtn, "listofbtn")
                 .GetAt<engine::Image>(static_cast<std::size_t>(val));
  else
    kitchen::ReportEntry(*this, "listofbtn", val);
  if (shown && option) shown->sprite = option->sprite;
  things.SetActive(Thing::giftShown, true);
  things.SetActive(Thing::giftSparkle, true);
  things.ShowSprite(Thing::giftRing, true);
}

// Stores the shown gift at the index held in the run, then advances it. After Scene7::ok_btn sets
// the index to 1, the first confirmation fills picture 1 and the second fills picture 2. The index
// is then 3, the size of the array, which ends the packing.
void scrollPanel::ok_fun() {
  engine::World& w = world();
  const auto things = Things();
  things.ShowSprite(Thing::giftRing, false);
  auto& pictures = moveobj(w);
  int& next = count(w);
  if (next < 0 || next >= static_cast<int>(pictures.size())) {
    // Only three pictures: a confirmation past them stores nothing.
    w.log().Warning("scrollPanel: no picture " + std::to_string(next) +
                    " to fill; the pick is not stored");
    return;
  }
  const auto* shown = things.Get<engine::SpriteRenderer>(Thing::giftShown);
  // Without a renderer an empty picture is stored, and the index still advances.
  pictures[static_cast<std::size_t>(next)] = shown ? shown->sprite : nullptr;
  if (auto* panel = kitchen::LiveEntry(*this, listofscrolbar, "listofscrolbar", next))
    panel->SetActive(false);
  // Compared before the increment, while next is still the number of the panel just confirmed. The
  // comparison relies on panel slots and picture indices sharing the same numbering.
  if (next == static_cast<int>(Panel::giftPanel1)) Panels().SetActive(Panel::giftPanel2, true);
  ++next;
  w.log().Info("count =" + std::to_string(next));
  if (next == static_cast<int>(pictures.size())) {
    // Both counters return to 0 before the run is marked as packed. next is a reference, so this
    // resets the stored index.
    next = 0;
    Scene7::count(w) = 0;
    Run::Of(w).Reach(Run::Stage::Packed);
  }
}

void scrollPanel::wait_nxt() {
  // Opens the finale directly, without the loading scene that Scene6 goes through. SceneTargets
  // lists the same constant, so the two stay in step.
  world().scenes().LoadScene(kFinale);
}

void RegisterScene7(engine::Registry& registry) {
  // The Op name wait_hand must match the string that Start passes to Invoke. Both components
  // register a btn_click, and each name belongs to its own component.
  registry.Add<Scene7>("Scene7")
      .Field("listofcakeobj", &Scene7::listofcakeobj)
      .Field("listofbox0", &Scene7::listofbox0)
      .Field("listofbox1", &Scene7::listofbox1)
      .Field("listofbox2", &Scene7::listofbox2)
      .Field("listofbox3", &Scene7::listofbox3)
      .Field("listofbox4", &Scene7::listofbox4)
      .Field("listofbox5", &Scene7::listofbox5)
      .Field("listofbox6", &Scene7::listofbox6)
      .Field("listofthings", &Scene7::listofthings)
      .Op("btn_click", &Scene7::btn_click)
      .Op("ok_btn", &Scene7::ok_btn)
      .Op("box_btn", &Scene7::box_btn)
      .Op("wait_hand", &Scene7::wait_hand);

  registry.Add<scrollPanel>("scrollPanel")
      .Field("listofscrolbar", &scrollPanel::listofscrolbar)
      .Field("listofbtn", &scrollPanel::listofbtn)
      .Field("listofobj_false", &scrollPanel::listofobj_false)
      .Field("listofthings", &scrollPanel::listofthings)
      .Op("btn_click", &scrollPanel::btn_click)
      .Op("ok_fun", &scrollPanel::ok_fun)
      .Op("wait_nxt", &scrollPanel::wait_nxt);
}

}  // namespace game
