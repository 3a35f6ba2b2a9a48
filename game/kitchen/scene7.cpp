// The packing scene's controllers.
#include "game/kitchen/scene7.h"

#include "game/kitchen/entries.h"
#include "game/kitchen/scene6.h"
#include "game/kitchen/slots.h"
#include "platform/engine/physics.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// Hands the cake on through static fields: Scene7 takes its layers from Scene6::moveobj, and the
// picks are gathered in scrollPanel::moveobj. A design pick redraws the box parts; ok_btn stores
// the finished box and sets scrollPanel::count to 1, the index of the first gift, so it must run
// before the gifts are confirmed. Two box_btn calls bring Scene7::count to 2, which FixedUpdate
// answers with the closed box. A gift's ok_fun fills the next picture, and filling the last one
// resets both counters.
constexpr const char* kThings = "listofthings";

}  // namespace

// ---- Scene7 -----------------------------------------------------------------------------

void Scene7::Awake() {
  const kitchen::Slots layers(*this, listofcakeobj, "listofcakeobj");
  // Slots and pictures are matched by index alone. A null picture is assigned as well and replaces
  // whatever sprite the slot had.
  for (std::size_t i = 0; i < Scene6::moveobj.size(); ++i)
    if (auto* layer = layers.Get<engine::SpriteRenderer>(i)) layer->sprite = Scene6::moveobj[i];
}

void Scene7::Start() {
  world().log().Info(" Scene 7 start ");
  Invoke("wait_hand", kHandDelay);
}

void Scene7::wait_hand() {
  Renderer(14, true);
}

void Scene7::FixedUpdate() {
  // Polled at every physics step; the counter goes back to 0 before anything is shown, so one pair
  // of closing steps triggers this once.
  if (count != 2) return;
  count = 0;
  Show(6, true);
  Show(13, true);
}

void Scene7::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots layers(*this, listofcakeobj, "listofcakeobj");
  for (int layer = 0; layer < 4; ++layer) layers.Expect<engine::SpriteRenderer>(problems, layer);
  const kitchen::Slots things = Things();
  for (int slot : {0, 1, 7, 9, 13}) things.ExpectObject(problems, slot);
  // These slots have their sprite redrawn or their renderer switched, so an object alone is not
  // enough; the slots checked above are only activated and deactivated.
  for (int slot : {2, 3, 4, 5, 6, 8, 10, 12, 14})
    things.Expect<engine::SpriteRenderer>(problems, slot);
  things.Expect<engine::BoxCollider>(problems, 11);
  // Every part list has a picture for each design of the first.
  const std::pair<const Sprites&, const char*> lists[] = {
      {listofbox1, "listofbox1"}, {listofbox2, "listofbox2"}, {listofbox3, "listofbox3"},
      {listofbox4, "listofbox4"}, {listofbox5, "listofbox5"}, {listofbox6, "listofbox6"}};
  // The picked design indexes all of these lists: with five designs in listofbox0, a list of four
  // has nothing for design 4 and is reported.
  for (const auto& [list, field] : lists)
    kitchen::ExpectAtLeast(problems, list.size(), listofbox0.size(), field,
                           "a picture per box design of listofbox0");
}

void Scene7::btn_click(int val) {
  value = val;
  Renderer(14, false);
  Renderer(10, true);
  Show(9, true);
  // The slot numbers do not follow the list numbers. listofbox4 is left out because its picture is
  // not drawn in this scene; ok_btn passes it on.
  Draw(8, listofbox0, "listofbox0", val);
  Draw(5, listofbox1, "listofbox1", val);
  Draw(4, listofbox2, "listofbox2", val);
  Draw(6, listofbox3, "listofbox3", val);
  Draw(2, listofbox5, "listofbox5", val);
  Draw(3, listofbox6, "listofbox6", val);
}

void Scene7::ok_btn() {
  Renderer(10, false);
  // wait_hand may have turned this hint on after an early pick, within the first 1.7 seconds, so
  // btn_click switching it off is not enough.
  Renderer(14, false);
  // Uses the design remembered by btn_click; with no entry for it, moveobj[0] keeps its earlier
  // picture.
  if (const auto* finished = kitchen::Entry(*this, listofbox4, "listofbox4", value))
    scrollPanel::moveobj[0] = *finished;
  Show(7, false);
  Renderer(12, true);
  if (auto* box = Things().Get<engine::BoxCollider>(11)) box->SetEnabled(true);
  // The confirmed box is the first picture of this packing, whatever an earlier packing left
  // half-way: the gifts follow at 1 and 2, and the box closes from its first step.
  scrollPanel::count = 1;
  count = 0;
}

void Scene7::box_btn(int val) {
  if (val == 0) {
    Show(0, false);
    Show(2, true);
    Show(4, false);
  } else if (val == 1) {
    Show(1, false);
    Show(3, true);
    Show(5, false);
  }
  ++count;
}

kitchen::Slots Scene7::Things() const {
  return kitchen::Slots(*this, listofthings, kThings);
}

void Scene7::Show(int slot, bool shown) const {
  if (auto* object = Things().Object(slot)) object->SetActive(shown);
}

void Scene7::Draw(int slot, const Sprites& list, const char* field, int design) {
  auto* renderer = Things().Get<engine::SpriteRenderer>(slot);
  const auto* sprite = kitchen::Entry(*this, list, field, design);
  if (renderer && sprite) renderer->sprite = *sprite;
}

void Scene7::Renderer(int slot, bool enabled) {
  if (auto* renderer = Things().Get<engine::SpriteRenderer>(slot)) renderer->SetEnabled(enabled);
}

// ---- scrollPanel ------------------------------------------------------------------------

void scrollPanel::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots things = Things();
  things.Expect<engine::SpriteRenderer>(problems, 0);
  things.ExpectObject(problems, 1);
  things.Expect<engine::SpriteRenderer>(problems, 2);
  // Slot 0 is not checked: ok_btn starts the count at 1, so the gifts use panels 1 and 2.
  const kitchen::Slots panels(*this, listofscrolbar, "listofscrolbar");
  panels.ExpectObject(problems, 1);
  panels.ExpectObject(problems, 2);
  const kitchen::Slots options(*this, listofbtn, "listofbtn");
  for (std::size_t i = 0; i < listofbtn.size(); ++i) options.Expect<engine::Image>(problems, i);
}

void scrollPanel::SceneTargets(std::vector<std::string>& scenes) const {
  scenes.push_back(kFinale);
}

void scrollPanel::btn_click(int val) {
  for (const auto& object : listofobj_false)
    if (auto* o = object.get()) o->SetActive(false);
  const kitchen::Slots things = Things();
  auto* shown = things.Get<engine::SpriteRenderer>(0);
  const engine::Image* option = nullptr;
  // A negative value must be caught before the cast, which would turn -1 into a huge index and put
  // that number in the log instead of -1.
  if (val >= 0)
    option = kitchen::Slots(*this, listofbtn, "listofbtn")
                 .Get<engine::Image>(static_cast<std::size_t>(val));
  else
    kitchen::ReportEntry(*this, "listofbtn", val);
  if (shown && option) shown->sprite = option->sprite;
  for (int slot : {0, 1})
    if (auto* object = things.Object(slot)) object->SetActive(true);
  if (auto* picked = things.Get<engine::SpriteRenderer>(2)) picked->SetEnabled(true);
}

void scrollPanel::ok_fun() {
  const kitchen::Slots things = Things();
  if (auto* picked = things.Get<engine::SpriteRenderer>(2)) picked->SetEnabled(false);
  if (count < 0 || count >= static_cast<int>(moveobj.size())) {
    // Only three pictures: a confirmation past them stores nothing.
    world().log().Warning("scrollPanel: no picture " + std::to_string(count) +
                          " to fill; the pick is not stored");
    return;
  }
  const auto* shown = things.Get<engine::SpriteRenderer>(0);
  // Without a renderer in slot 0 the entry becomes null and the count still moves on, so no gift
  // of an earlier packing stays in its place.
  moveobj[static_cast<std::size_t>(count)] = shown ? shown->sprite : nullptr;
  const kitchen::Slots panels(*this, listofscrolbar, "listofscrolbar");
  // Runs before the count is raised, so it still names the panel just used. At count 1 panel 1
  // closes, panel 2 opens and the count becomes 2; at count 2 panel 2 closes and the count becomes
  // 3, the array's size, which resets it to 0.
  if (auto* panel = panels.Object(static_cast<std::size_t>(count))) panel->SetActive(false);
  if (count == 1)
    if (auto* panel = panels.Object(2)) panel->SetActive(true);
  ++count;
  world().log().Info("count =" + std::to_string(count));
  if (count == static_cast<int>(moveobj.size())) {
    count = 0;
    Scene7::count = 0;
  }
}

kitchen::Slots scrollPanel::Things() const {
  return kitchen::Slots(*this, listofthings, kThings);
}

void scrollPanel::wait_nxt() {
  // The static moveobj outlives the scene change, and Scene8::Awake reads it there.
  world().scenes().LoadScene(kFinale);
}

void RegisterScene7(engine::Registry& registry) {
  // Start schedules wait_hand by the name registered here, so the two strings must stay equal.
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
