// The oven scene's controller: the cake's pictures for the run, the four controls' looks, and
// the next button standing ready once the scene has been completed.
#include "game/kitchen/scene5.h"

#include "game/kitchen/entries.h"
#include "game/kitchen/scene1.h"
#include "game/kitchen/slots.h"
#include "platform/engine/animator.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// Dresses the cake for the chosen kind and switches groups of scene parts as the door and the
// machine change state. Awake reads Scene1::cake_value, so that must be set before this scene
// loads. The four button methods each set a whole look through small helpers that turn a slot
// number into an object or component. They check no earlier state, and after each of them exactly
// one of slots 2 and 3 has been switched on and the other off.
constexpr const char* kThings = "listofthings";

}  // namespace

void Scene5::Awake() {
  const int kind = Scene1::cake_value;
  const struct {
    int slot;
    const std::vector<const engine::Sprite*>& list;
    const char* field;
  } layers[] = {{14, listofbody, "listofbody"},
                {15, listofmix0, "listofmix0"},
                {16, listofmix1, "listofmix1"},
                {17, listofmix2, "listofmix2"}};
  // A layer changes only when both its renderer and its picture are found; otherwise it keeps the
  // sprite it has and the others go on.
  for (const auto& layer : layers) {
    auto* renderer = Things().Get<engine::SpriteRenderer>(layer.slot);
    const auto* sprite = kitchen::Entry(*this, layer.list, layer.field, kind);
    if (renderer && sprite) renderer->sprite = *sprite;
  }
}

void Scene5::Start() {
  world().log().Info(" Scene 5 start ");
  // The default 0 makes a preference that was never saved count as not completed.
  if (world().prefs().GetInt(kDonePreference, 0) != 1) return;
  if (auto* next = Things().Object(19)) {
    auto& at = next->transform().localPosition;
    // Only x brings the button into place; y stays as laid out and z is flattened to 0.
    at = {kNextButtonX, at.y, 0};
  }
}

void Scene5::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots things = Things();
  for (int slot : {0, 1, 2, 3, 6, 7, 8, 9}) things.ExpectObject(problems, slot);
  things.Expect<engine::BoxCollider>(problems, 4);
  things.Expect<engine::Animator>(problems, 5);
  for (int slot = 10; slot <= 17; ++slot) things.Expect<engine::SpriteRenderer>(problems, slot);
  things.Expect<engine::Button>(problems, 19);
  // The pairs hold references, so the sprite lists are not copied for the check.
  const std::pair<const std::vector<const engine::Sprite*>&, const char*> lists[] = {
      {listofbody, "listofbody"},
      {listofmix0, "listofmix0"},
      {listofmix1, "listofmix1"},
      {listofmix2, "listofmix2"}};
  for (const auto& [list, field] : lists)
    kitchen::ExpectAtLeast(problems, list.size(), Scene1::kCakeKinds, field,
                           "a picture per cake kind");
}

void Scene5::door_onbtn() {
  ++value;
  world().log().Info("value= " + std::to_string(value));
  Show(1, false);
  Show(3, false);
  Show(2, true);
}

// Besides swapping the looks, this opens the next step: the collider in slot 4 makes the next
// draggable available.
void Scene5::door_offbtn() {
  Show(0, false);
  Show(2, false);
  Show(3, true);
  Renderer(10, false);
  Renderer(11, true);
  Collider(4, true);
  Animator(5, false);
}

// Slots 1, 2 and 3 end up as door_onbtn leaves them, while slot 9 replaces slot 8 and the
// animation runs.
void Scene5::machine_onbtn() {
  Show(6, false);
  Show(8, false);
  Renderer(12, false);
  Show(9, true);
  Animator(5, true);
  Show(2, true);
  Show(1, false);
  Show(3, false);
}

void Scene5::machine_offbtn() {
  Show(7, false);
  Show(9, false);
  // Repeated from machine_onbtn, so the result is the same if that did not run first.
  Renderer(12, false);
  Renderer(13, true);
  Collider(4, true);
  Show(8, true);
  Animator(5, false);
  Show(2, false);
  Show(3, true);
}

kitchen::Slots Scene5::Things() const {
  return kitchen::Slots(*this, listofthings, kThings);
}

// Like the three helpers below, this does nothing when the slot gives no object or component, so
// one missing part does not stop the rest of a look.
void Scene5::Show(int slot, bool shown) {
  if (auto* object = Things().Object(slot)) object->SetActive(shown);
}

void Scene5::Renderer(int slot, bool enabled) {
  if (auto* renderer = Things().Get<engine::SpriteRenderer>(slot)) renderer->SetEnabled(enabled);
}

void Scene5::Collider(int slot, bool enabled) {
  if (auto* box = Things().Get<engine::BoxCollider>(slot)) box->SetEnabled(enabled);
}

// The method hides the type's short name inside the class, so the component has to be written
// engine::Animator.
void Scene5::Animator(int slot, bool enabled) {
  if (auto* animator = Things().Get<engine::Animator>(slot)) animator->SetEnabled(enabled);
}

void RegisterScene5(engine::Registry& registry) {
  registry.Add<Scene5>("Scene5")
      .Field("listofbody", &Scene5::listofbody)
      .Field("listofmix0", &Scene5::listofmix0)
      .Field("listofmix1", &Scene5::listofmix1)
      .Field("listofmix2", &Scene5::listofmix2)
      .Field("listofthings", &Scene5::listofthings)
      .Field("value", &Scene5::value)
      .Op("door_onbtn", &Scene5::door_onbtn)
      .Op("door_offbtn", &Scene5::door_offbtn)
      .Op("machine_onbtn", &Scene5::machine_onbtn)
      .Op("machine_offbtn", &Scene5::machine_offbtn);
}

}  // namespace game
