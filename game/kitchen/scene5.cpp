// The oven scene's controller: the cake's pictures for the run, the four controls' looks, and
// the next button standing ready once the scene has been completed.
#include "game/kitchen/scene5.h"

#include "game/kitchen/entries.h"
#include "game/kitchen/scene1.h"
#include "game/state/run.h"
#include "keys/prefs_keys.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace game {

// Sets up the oven scene and answers its four controls by switching slots of one shared list.
// Awake gives the cake and its three batter layers the pictures for the run's cake kind, and Start
// places the next button if the saved flag says the scene was completed. The door and machine
// handlers then show and hide the oven's parts, and each switches the light and the closed door in
// opposite directions. Switching the machine off also records the baked stage in the run.
void Scene5::Awake() {
  const int kind = Scene1::cake_value(world());
  const struct {
    Thing slot;
    const std::vector<const engine::Sprite*>& list;
    const char* field;
  } layers[] = {{Thing::cake, listofbody, "listofbody"},
                {Thing::batter0, listofmix0, "listofmix0"},
                {Thing::batter1, listofmix1, "listofmix1"},
                {Thing::batter2, listofmix2, "listofmix2"}};
  for (const auto& layer : layers)
    if (const auto* sprite = kitchen::Entry(*this, layer.list, layer.field, kind))
      Things().SetSprite(layer.slot, *sprite);
}

void Scene5::Start() {
  world().log().Info(" Scene 5 start ");
  if (!keys::EqualsOne(world().prefs(), keys::kS5btn)) return;
  if (auto* next = Things().Object(Thing::next)) kitchen::PlaceNextButton(*next);
}

void Scene5::CheckSetup(std::vector<std::string>& problems) const {
  Things().Check(problems, kThings);
  // Pairs hold the lists by reference, so nothing is copied. All four are indexed by the same cake
  // kind in Awake, so each needs the full number of kinds.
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
  // Counts the presses of this control; in this controller the count is only logged.
  ++value;
  world().log().Info("value= " + std::to_string(value));
  const auto things = Things();
  // Either door picture may be showing: doorStart at first, doorClosed after a closing. Both are
  // hidden, and none of the handlers brings doorStart back.
  things.SetActive(Thing::doorStart, false);
  things.SetActive(Thing::doorClosed, false);
  things.SetActive(Thing::light, true);
}

void Scene5::door_offbtn() {
  const auto things = Things();
  things.SetActive(Thing::doorOpen, false);
  things.SetActive(Thing::light, false);
  things.SetActive(Thing::doorClosed, true);
  things.ShowSprite(Thing::closeHint, false);
  things.ShowSprite(Thing::switchHint, true);
  // The cake becomes draggable here and in machine_offbtn; no handler switches its collider off
  // again.
  things.EnableCollider(Thing::cakeToDrag, true);
  things.EnableAnimator(Thing::heat, false);
}

// Starts the baking: the heat animator goes on here, and both door_offbtn and machine_offbtn
// switch it off.
void Scene5::machine_onbtn() {
  const auto things = Things();
  things.SetActive(Thing::onButton, false);
  things.SetActive(Thing::dialOff, false);
  things.ShowSprite(Thing::switchHintUsed, false);
  things.SetActive(Thing::baking, true);
  things.EnableAnimator(Thing::heat, true);
  things.SetActive(Thing::light, true);
  things.SetActive(Thing::doorStart, false);
  things.SetActive(Thing::doorClosed, false);
}

void Scene5::machine_offbtn() {
  const auto things = Things();
  things.SetActive(Thing::offButton, false);
  things.SetActive(Thing::baking, false);
  things.ShowSprite(Thing::switchHintUsed, false);
  things.ShowSprite(Thing::shine, true);
  things.EnableCollider(Thing::cakeToDrag, true);
  things.SetActive(Thing::dialOff, true);
  things.EnableAnimator(Thing::heat, false);
  things.SetActive(Thing::light, false);
  things.SetActive(Thing::doorClosed, true);
  // The run's progress moves on here and not in the door handlers, so opening and closing the door
  // alone does not count as baking.
  Run::Of(world()).Reach(Run::Stage::Baked);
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
