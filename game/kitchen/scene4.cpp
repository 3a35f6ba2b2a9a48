// The ingredient scene: the fruit choice, the ingredient stages and the sliding tool.
#include "game/kitchen/scene4.h"

#include <algorithm>

#include "game/interaction/trigger_script.h"
#include "game/kitchen/entries.h"
#include "game/scenes/visual.h"
#include "game/state/run.h"
#include "keys/prefs_keys.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// Makes an ingredient takeable: its box collider on and, when it has one, its pulse started.
void OpenForDrag(engine::GameObject& object) {
  // An object without a box collider is left alone entirely, so its pulse does not invite a drag
  // that could not begin.
  auto* box = object.GetComponent<engine::BoxCollider>();
  if (!box) return;
  box->SetEnabled(true);
  if (auto* pulse = object.GetComponent<Scale_script>()) pulse->SetEnabled(true);
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (auto* o = object.get()) o->SetActive(shown);
}

}  // namespace

// ---- s4btn ----

int& s4btn::value(engine::World& world) {
  // Returns a reference into the run, so btn_fun's assignment through it changes the run's own
  // fruit; the component keeps no copy.
  return Run::Of(world).fruit;
}

void s4btn::CheckSetup(std::vector<std::string>& problems) const {
  kitchen::ExpectSet(problems, fruiteObj.live(), "fruiteObj");
  kitchen::ExpectSet(problems, fruitebtn.live(), "fruitebtn");
  kitchen::ExpectSet(problems, Indicator.live(), "Indicator");
  kitchen::ExpectSet(problems, ButterIndi.live(), "ButterIndi");
  kitchen::ExpectSet(problems, EggIndi.live(), "EggIndi");
  kitchen::ExpectSet(problems, butterBox.live(), "butterBox");
  // OpenForDrag silently does nothing without a BoxCollider, which would leave a stage with
  // nothing to take. Hence the collider is checked here as well as the reference.
  const auto needsBox = [&](const engine::Ref<engine::GameObject>& object,
                            const std::string& field) {
    if (!object.live())
      problems.push_back(field + " is not set");
    else if (!object->GetComponent<engine::BoxCollider>())
      problems.push_back(field + " has no BoxCollider");
  };
  needsBox(MilkOn, "MilkOn");
  needsBox(Butter, "Butter");
  for (std::size_t i = 0; i < Eggs.size(); ++i)
    needsBox(Eggs[i], "Eggs entry " + std::to_string(i));
  // An egg held off through the earlier stages is released only when it is one of Eggs.
  for (std::size_t i = 0; i < EgBox.size(); ++i) {
    // Compares object addresses, because EgBox holds colliders while Eggs holds their objects.
    // egBoxOff works on the first list and ActiveEggAndIndi on the second, so the two must agree.
    // An unset entry gives null and is passed over.
    const engine::GameObject* held = EgBox[i].live() ? &EgBox[i]->gameObject() : nullptr;
    if (held &&
        std::none_of(Eggs.begin(), Eggs.end(), [&](const auto& egg) { return egg.get() == held; }))
      problems.push_back("EgBox entry " + std::to_string(i) + " (" + held->name() +
                         ") is not in Eggs: that egg would never be released");
  }
  Things().Check(problems, kThings);
  // Every per-fruit list has an entry for each fruit the textures name.
  const std::size_t fruits = listoffruite_texture.size();
  // Needs its own test: with a count of 0, the minimum-size checks below would accept empty lists.
  // With 4 textures, a listofsp1 of 3 sprites is reported.
  if (fruits == 0) problems.push_back("listoffruite_texture is empty (a piece per fruit)");
  kitchen::ExpectAtLeast(problems, listoffruite_par.size(), fruits, "listoffruite_par",
                         "a particle system per fruit");
  kitchen::ExpectAtLeast(problems, listofsp0.size(), fruits, "listofsp0", "a sprite per fruit");
  kitchen::ExpectAtLeast(problems, listofsp1.size(), fruits, "listofsp1", "a sprite per fruit");
  kitchen::ExpectAtLeast(problems, listofsp2.size(), fruits, "listofsp2", "a sprite per fruit");
}

// Reports the name that fruite_btn looks up at run time, taken from the same kPlan entry so the
// two cannot drift apart.
void s4btn::LookedUpNames(std::vector<std::string>& names) const {
  names.push_back(kPlan.pulsingButton);
}

// Opens the fruit choice. A failed lookup of the pulsing button is logged but does not stop the
// rest, so the panel still appears.
void s4btn::fruite_btn() {
  Show(fruitebtn, false);
  if (auto* pulsing = world().Find(kPlan.pulsingButton))
    world().tweens().Stop(*pulsing);
  else
    world().log().Error(std::string("s4btn: no active object named ") + kPlan.pulsingButton);
  for (const auto& item : listofbc_false)
    if (auto* object = item.get())
      if (auto* box = object->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
  Show(fruiteObj, true);
  // A reference to the counter that Scene4::FixedUpdate watches, so this press counts as one step
  // towards its slides.
  int& steps = TriggerScript::val(world());
  ++steps;
  world().log().Info("count= " + std::to_string(steps));
}

// Takes the choice; val indexes all five per-fruit lists, so val 2 uses entry 2 of the particles,
// the pieces and the three picture lists. A list that yields no entry loses just its own effect,
// and the others still apply.
void s4btn::btn_fun(int val) {
  Show(fruiteObj, false);
  if (auto* burst = kitchen::LiveEntry(*this, listoffruite_par, "listoffruite_par", val))
    burst->Play();
  const auto things = Things();
  things.PlaySound(Thing::yum);
  value(world()) = val;
  Run::Of(world()).Reach(Run::Stage::FruitIn);
  // This only swaps the pictures; sprite_On switches the renderers on afterwards, one at a time.
  if (const auto* piece = kitchen::Entry(*this, listoffruite_texture, "listoffruite_texture", val))
    for (const auto& item : listoffruite_sp)
      if (auto* renderer = item.get()) renderer->sprite = *piece;
  // The three pictures of the chosen fruit, each from its own list.
  const struct {
    // Each row ties a slot to its list and to the field name passed to Entry, so the three stay
    // together. The lists are held by reference, not copied.
    Thing slot;
    const std::vector<const engine::Sprite*>& looks;
    const char* field;
  } pictures[] = {{Thing::chosen, listofsp0, "listofsp0"},
                  {Thing::fill, listofsp1, "listofsp1"},
                  {Thing::splash, listofsp2, "listofsp2"}};
  for (const auto& picture : pictures)
    if (const auto* look = kitchen::Entry(*this, picture.looks, picture.field, val))
      things.SetSprite(picture.slot, *look);
  StartRoutine("sprite_On");
}

// With 5 pieces, they show from 2 to 2.8 seconds after the choice, the sound plays at 3 and the
// milk stage opens at 3.45. An unset piece still takes its 0.2 seconds, and an empty list goes
// straight from the first wait to the sound.
engine::Routine s4btn::sprite_On() {
  co_await engine::WaitForSeconds{kPlan.piecesWait};
  for (std::size_t i = 0; i < listoffruite_sp.size(); ++i) {
    if (auto* renderer = listoffruite_sp[i].get()) renderer->SetEnabled(true);
    co_await engine::WaitForSeconds{kPlan.pieceStep};
  }
  Things().PlaySound(Thing::ready);
  Invoke("ActiveMalikAndIndi", kPlan.milkDelay);
}

void s4btn::ActiveMalikAndIndi() {
  // The first delay is 0 and the guard then repeats every 0.1 seconds, so an egg collider switched
  // on by something else during the milk or butter stage is soon off again. It runs until
  // ActiveEggAndIndi cancels it.
  InvokeRepeating("egBoxOff", 0, kPlan.eggGuardRate);
  if (auto* milk = MilkOn.get()) OpenForDrag(*milk);
  Show(Indicator, true);
}

// Opens the butter stage and starts polling for the butter's end. The egg guard is left running,
// since the eggs are not due yet.
void s4btn::ButterAndIndi() {
  Show(ButterIndi, true);
  ShowButterOn();
  InvokeRepeating("checkIsIndiOff", kPlan.butterWatchDelay, kPlan.butterWatchRate);
}

void s4btn::ActiveEggAndIndi() {
  // Without this cancel, the guard would switch the colliders enabled below off again within about
  // 0.1 seconds.
  CancelInvoke("egBoxOff");
  for (const auto& item : Eggs)
    if (auto* egg = item.get()) OpenForDrag(*egg);
  Show(EggIndi, true);
}

void s4btn::egBoxOff() {
  for (const auto& item : EgBox)
    if (auto* box = item.get()) box->SetEnabled(false);
}

void s4btn::ShowButterOn() {
  if (auto* butter = Butter.get()) OpenForDrag(*butter);
}

// Polled every 0.5 seconds, so the hint can outlast the butter by about that long. Once butterBox
// is no longer live, the poll hides the hint and cancels itself.
void s4btn::checkIsIndiOff() {
  if (butterBox.live()) return;
  Show(ButterIndi, false);
  CancelInvoke("checkIsIndiOff");
}

// ---- Scene4 ----

void Scene4::Start() {
  world().log().Info(" Scene 4 start ");
  // Unless the saved flag equals 1, the next button is left as the scene has it.
  if (!keys::EqualsOne(world().prefs(), keys::kS4btn)) return;
  if (auto* next = Things().Object(Thing::next)) kitchen::PlaceNextButton(*next);
}

void Scene4::FixedUpdate() {
  auto& log = world().log();
  int& steps = TriggerScript::val(world());
  // Moving the shared count from 6 to 7 keeps the next tick from starting the routine again. It
  // also takes up a count, so a single further step brings it to 8.
  if (steps == kPlan.inCount) {
    steps = kPlan.inCount + 1;
    log.Info("i m in " + std::to_string(steps));
    StartRoutine("nxt_thing");
  }
  // Stepped on in the same way, from 8 to 9, so the slide out starts once.
  if (steps == kPlan.outCount) {
    steps = kPlan.outCount + 1;
    log.Info("i m in " + std::to_string(steps));
    StartRoutine("nxt_thing2");
  }
}

void Scene4::CheckSetup(std::vector<std::string>& problems) const {
  Things().Check(problems, kThings);
}

// The whisk sets off 2 seconds after the count and takes 1 second, so the sound, 1 second after
// the start, falls on its arrival.
engine::Routine Scene4::nxt_thing() {
  co_await engine::WaitForSeconds{kPlan.inWait};
  // Slides run in the second tween group: the tool's own pulse may pause without them.
  if (auto* whisk = Things().Object(Thing::whisk))
    world().secondTweens().MoveLocalX(*whisk, kPlan.inX,
                                      {.duration = kPlan.inSeconds, .ease = engine::Ease::Linear});
  co_await engine::WaitForSeconds{kPlan.soundAfter};
  Things().PlaySound(Thing::whoosh);
}

// The whisk stays for 3 more seconds, then leaves in half a second.
engine::Routine Scene4::nxt_thing2() {
  co_await engine::WaitForSeconds{kPlan.outWait};
  if (auto* whisk = Things().Object(Thing::whisk))
    world().secondTweens().MoveLocalX(*whisk, kPlan.outX,
                                      {.duration = kPlan.outSeconds, .ease = engine::Ease::Linear});
}

void RegisterScene4(engine::Registry& registry) {
  // The strings given to StartRoutine, Invoke, InvokeRepeating and CancelInvoke above must match
  // the Op names here; a method renamed in one place has to be renamed in the other.
  registry.Add<s4btn>("s4btn")
      .Field("fruiteObj", &s4btn::fruiteObj)
      .Field("fruitebtn", &s4btn::fruitebtn)
      .Field("listofbc_false", &s4btn::listofbc_false)
      .Field("listoffruite_sp", &s4btn::listoffruite_sp)
      .Field("listoffruite_texture", &s4btn::listoffruite_texture)
      .Field("listoffruite_par", &s4btn::listoffruite_par)
      .Field("listofsp0", &s4btn::listofsp0)
      .Field("listofsp1", &s4btn::listofsp1)
      .Field("listofsp2", &s4btn::listofsp2)
      .Field("listofthings", &s4btn::listofthings)
      .Field("Indicator", &s4btn::Indicator)
      .Field("ButterIndi", &s4btn::ButterIndi)
      .Field("EggIndi", &s4btn::EggIndi)
      .Field("EgBox", &s4btn::EgBox)
      .Field("butterBox", &s4btn::butterBox)
      .Field("MilkOn", &s4btn::MilkOn)
      .Field("Butter", &s4btn::Butter)
      .Field("Eggs", &s4btn::Eggs)
      .Op("fruite_btn", &s4btn::fruite_btn)
      .Op("btn_fun", &s4btn::btn_fun)
      .Op("ActiveMalikAndIndi", &s4btn::ActiveMalikAndIndi)
      .Op("ButterAndIndi", &s4btn::ButterAndIndi)
      .Op("ActiveEggAndIndi", &s4btn::ActiveEggAndIndi)
      .Op("egBoxOff", &s4btn::egBoxOff)
      .Op("ShowButterOn", &s4btn::ShowButterOn)
      .Op("checkIsIndiOff", &s4btn::checkIsIndiOff)
      .Op("sprite_On", &s4btn::sprite_On);

  registry.Add<Scene4>("Scene4")
      .Field("listofthing", &Scene4::listofthing)
      .Op("nxt_thing", &Scene4::nxt_thing)
      .Op("nxt_thing2", &Scene4::nxt_thing2);
}

}  // namespace game
