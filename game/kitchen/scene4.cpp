// The ingredient scene: the fruit choice, the ingredient stages and the sliding tool.
#include "game/kitchen/scene4.h"

#include <algorithm>

#include "game/interaction/trigger_script.h"
#include "game/kitchen/slots.h"
#include "game/scenes/visual.h"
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

constexpr const char* kThings = "listofthings";
constexpr const char* kDoneKey = "s4btn";

// Makes an ingredient takeable: its box collider on and, when it has one, its pulse started.
void OpenForDrag(engine::GameObject& object) {
  auto* box = object.GetComponent<engine::BoxCollider>();
  if (!box) return;
  box->SetEnabled(true);
  if (auto* pulse = object.GetComponent<Scale_script>()) pulse->SetEnabled(true);
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (auto* o = object.get()) o->SetActive(shown);
}

// Index `i` of a per-fruit list, or nullptr with an error when the list is short.
template <class T>
const T* PerFruit(engine::Component& owner, const std::vector<T>& list, int i, const char* field) {
  if (i >= 0 && static_cast<std::size_t>(i) < list.size())
    return &list[static_cast<std::size_t>(i)];
  owner.world().log().Error("s4btn: no entry " + std::to_string(i) + " in " + field + "; skipped");
  return nullptr;
}

}  // namespace

// ---- s4btn ----

void s4btn::CheckSetup(std::vector<std::string>& problems) const {
  kitchen::ExpectSet(problems, fruiteObj.live(), "fruiteObj");
  kitchen::ExpectSet(problems, fruitebtn.live(), "fruitebtn");
  kitchen::ExpectSet(problems, Indicator.live(), "Indicator");
  kitchen::ExpectSet(problems, ButterIndi.live(), "ButterIndi");
  kitchen::ExpectSet(problems, EggIndi.live(), "EggIndi");
  kitchen::ExpectSet(problems, butterBox.live(), "butterBox");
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
    const engine::GameObject* held = EgBox[i].live() ? &EgBox[i]->gameObject() : nullptr;
    if (held &&
        std::none_of(Eggs.begin(), Eggs.end(), [&](const auto& egg) { return egg.get() == held; }))
      problems.push_back("EgBox entry " + std::to_string(i) + " (" + held->name() +
                         ") is not in Eggs: that egg would never be released");
  }
  const kitchen::Slots things(*this, listofthings, kThings);
  for (std::size_t slot : {0, 1, 2}) things.Expect<engine::SpriteRenderer>(problems, slot);
  for (std::size_t slot : {3, 4}) things.Expect<engine::AudioSource>(problems, slot);
  // Every per-fruit list has an entry for each fruit the textures name.
  const std::size_t fruits = listoffruite_texture.size();
  if (fruits == 0) problems.push_back("listoffruite_texture is empty (a piece per fruit)");
  kitchen::ExpectAtLeast(problems, listoffruite_par.size(), fruits, "listoffruite_par",
                         "a particle system per fruit");
  kitchen::ExpectAtLeast(problems, listofsp0.size(), fruits, "listofsp0", "a sprite per fruit");
  kitchen::ExpectAtLeast(problems, listofsp1.size(), fruits, "listofsp1", "a sprite per fruit");
  kitchen::ExpectAtLeast(problems, listofsp2.size(), fruits, "listofsp2", "a sprite per fruit");
}

void s4btn::LookedUpNames(std::vector<std::string>& names) const {
  names.push_back(kPulsingButton);
}

void s4btn::fruite_btn() {
  Show(fruitebtn, false);
  if (auto* pulsing = world().Find(kPulsingButton))
    world().tweens().Stop(*pulsing);
  else
    world().log().Error(std::string("s4btn: no active object named ") + kPulsingButton);
  for (const auto& item : listofbc_false)
    if (auto* object = item.get())
      if (auto* box = object->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
  Show(fruiteObj, true);
  ++TriggerScript::val;
  world().log().Info("count= " + std::to_string(TriggerScript::val));
}

void s4btn::btn_fun(int val) {
  Show(fruiteObj, false);
  if (const auto* burst = PerFruit(*this, listoffruite_par, val, "listoffruite_par"))
    if (auto* particles = burst->get()) particles->Play();
  const kitchen::Slots things(*this, listofthings, kThings);
  things.PlaySound(3);
  value = val;
  if (const auto* piece = PerFruit(*this, listoffruite_texture, val, "listoffruite_texture"))
    for (const auto& item : listoffruite_sp)
      if (auto* renderer = item.get()) renderer->sprite = *piece;
  const std::vector<const engine::Sprite*>* looks[] = {&listofsp0, &listofsp1, &listofsp2};
  const char* fields[] = {"listofsp0", "listofsp1", "listofsp2"};
  for (std::size_t slot = 0; slot < 3; ++slot)
    if (const auto* look = PerFruit(*this, *looks[slot], val, fields[slot]))
      if (auto* renderer = things.Get<engine::SpriteRenderer>(slot)) renderer->sprite = *look;
  StartRoutine("sprite_On");
}

engine::Routine s4btn::sprite_On() {
  co_await engine::WaitForSeconds{kPiecesWait};
  for (std::size_t i = 0; i < listoffruite_sp.size(); ++i) {
    if (auto* renderer = listoffruite_sp[i].get()) renderer->SetEnabled(true);
    co_await engine::WaitForSeconds{kPieceStep};
  }
  kitchen::Slots(*this, listofthings, kThings).PlaySound(4);
  Invoke("ActiveMalikAndIndi", kMilkDelay);
}

void s4btn::ActiveMalikAndIndi() {
  InvokeRepeating("egBoxOff", 0, kEggGuardRate);
  if (auto* milk = MilkOn.get()) OpenForDrag(*milk);
  Show(Indicator, true);
}

void s4btn::ButterAndIndi() {
  Show(ButterIndi, true);
  ShowButterOn();
  InvokeRepeating("checkIsIndiOff", kButterWatchDelay, kButterWatchRate);
}

void s4btn::ActiveEggAndIndi() {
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

void s4btn::checkIsIndiOff() {
  if (butterBox.live()) return;
  Show(ButterIndi, false);
  CancelInvoke("checkIsIndiOff");
}

// ---- Scene4 ----

void Scene4::Start() {
  world().log().Info(" Scene 4 start ");
  if (world().prefs().GetInt(kDoneKey) != 1) return;
  if (auto* next = kitchen::Slots(*this, listofthing, "listofthing").Object(3))
    kitchen::PlaceNextButton(*next);
}

void Scene4::FixedUpdate() {
  auto& log = world().log();
  if (TriggerScript::val == kInCount) {
    TriggerScript::val = kInCount + 1;
    log.Info("i m in " + std::to_string(TriggerScript::val));
    StartRoutine("nxt_thing");
  }
  if (TriggerScript::val == kOutCount) {
    TriggerScript::val = kOutCount + 1;
    log.Info("i m in " + std::to_string(TriggerScript::val));
    StartRoutine("nxt_thing2");
  }
}

void Scene4::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots things(*this, listofthing, "listofthing");
  things.ExpectObject(problems, 0);
  things.Expect<engine::AudioSource>(problems, 2);
  things.ExpectObject(problems, 3);
}

engine::Routine Scene4::nxt_thing() {
  co_await engine::WaitForSeconds{2};
  // Slides run in the second tween group: the tool's own pulse may pause without them.
  if (auto* tool = kitchen::Slots(*this, listofthing, "listofthing").Object(0))
    world().secondTweens().MoveLocalX(*tool, kInX, {.duration = 1, .ease = engine::Ease::Linear});
  co_await engine::WaitForSeconds{1};
  kitchen::Slots(*this, listofthing, "listofthing").PlaySound(2);
}

engine::Routine Scene4::nxt_thing2() {
  co_await engine::WaitForSeconds{3};
  if (auto* tool = kitchen::Slots(*this, listofthing, "listofthing").Object(0))
    world().secondTweens().MoveLocalX(*tool, kOutX,
                                      {.duration = 0.5f, .ease = engine::Ease::Linear});
}

void RegisterScene4(engine::Registry& registry) {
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
