// The step actions bound to animation events and buttons, and their two routines.
#include "game/interaction/event_fun.h"

#include <string>

#include "game/interaction/handover.h"
#include "game/interaction/trigger_script.h"
#include "game/scenes/visual.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// Carries out the effects of a scene step when an animation event or a button calls for them:
// switching lists of objects, sprites and colliders, moving things into place, playing sounds,
// storing a preference and leaving the scene. The actions mostly stand alone, and an empty list
// makes its part do nothing. Two need time and run as routines started by name, Color_fade and
// wait_fun. What the actions share is kept outside the component: the count of revealed sprites
// and the step counter TriggerScript::val, which the moves and nxt_fun set back to 0.
constexpr const char* kSugarObject = "sugarObj";
constexpr const char* kBatterScene = "Scene3";
constexpr float kCelebrationWait = 1.5f;
constexpr float kLeaveWait = 1.7f;

template <class T>
void SetEnabledAll(const std::vector<engine::Ref<T>>& list, bool enabled) {
  for (const auto& item : list)
    if (T* c = item.get()) c->SetEnabled(enabled);
}

void SetActiveAll(const std::vector<engine::Ref<engine::GameObject>>& list, bool active) {
  for (const auto& item : list)
    if (auto* o = item.get()) o->SetActive(active);
}

// The depth is set to 0 too, whatever local z the object had.
void PlaceLocal(engine::GameObject& object, engine::Vector2 at) {
  object.transform().localPosition = {at.x, at.y, 0};
}

}  // namespace

// The count is looked up through the world, so without this reset a row of sprites would go on
// from where an earlier one stopped.
void EventFun::Awake() {
  count(world()) = 0;
}

void EventFun::SceneTargets(std::vector<std::string>& scenes) const {
  if (!scene_name.empty()) scenes.push_back(scene_name);
}

void EventFun::pref_storefun() {
  world().log().Info("i m in store pos");
  world().prefs().SetInt(preference_name, 1);
}

// Only the value 1 goes on to load scene_name, after kOvenDelay; other values just stop the sound
// and hide the hands. The list holds renderers, but their whole objects are switched off.
void EventFun::oven_flag(int i) {
  if (auto* sound = iCanSmallDeli.get()) sound->Stop();
  for (const auto& item : listofovenhand_false)
    if (auto* renderer = item.get()) renderer->gameObject().SetActive(false);
  if (i == 1) Invoke("oven_nxt", kOvenDelay);
}

void EventFun::oven_nxt() {
  world().scenes().LoadScene(scene_name);
}

void EventFun::milk_fun() {
  auto& tweens = world().tweens();
  for (const auto& item : listofbc_true) {
    auto* object = item.get();
    if (!object) continue;
    auto* box = object->GetComponent<engine::BoxCollider>();
    // An object without a box collider is passed over entirely, so its scale tween is not resumed
    // either.
    if (!box) continue;
    box->SetEnabled(true);
    if (object->GetComponent<Scale_script>()) tweens.Resume(*object);
  }
  for (const auto& item : listofbtn_true)
    if (auto* button = item.get()) button->interactable = true;
  SetEnabledAll(listofsp_true, true);
  SetEnabledAll(listofsp_false, false);
  SetEnabledAll(listofanime_true, true);
  // One call reveals one sprite, with the count as the index of the next. In a row of three with a
  // count of 1, the second sprite appears and the count becomes 2; at 3 there is no sprite left
  // and the warning is logged.
  if (!listofsp_count.empty()) {
    int& revealed = count(world());
    const auto shown = static_cast<std::size_t>(revealed < 0 ? 0 : revealed);
    if (shown < listofsp_count.size()) {
      if (auto* renderer = listofsp_count[shown].get()) renderer->SetEnabled(true);
      ++revealed;
      world().log().Info("i m in egg");
    } else {
      // Every sprite of the row is out already: nothing more to reveal, and the count stays.
      world().log().Warning("EventFun on '" + gameObject().name() + "': all " +
                            std::to_string(listofsp_count.size()) +
                            " count sprites are shown already");
    }
  }
  SetActiveAll(listofobj_true, true);
}

void EventFun::fade_fun() {
  if (!listofalpha_inc.empty()) StartRoutine("Color_fade");
}

// The step counter goes back to 0 only if there is an object to move; with both references empty
// the call changes nothing.
void EventFun::move_fun() {
  if (auto* object = listofmove_obj.get()) {
    TriggerScript::val(world()) = 0;
    PlaceLocal(*object, move_distance);
  }
  if (auto* object = listofmove_obj2.get()) {
    TriggerScript::val(world()) = 0;
    PlaceLocal(*object, move_distance2);
  }
}

// Finds its object by name and uses the same move_distance as the first object of move_fun.
void EventFun::move_fun2() {
  if (!obj_flag) return;
  if (auto* sugar = world().Find(kSugarObject)) {
    PlaceLocal(*sugar, move_distance);
  } else {
    world().log().Error("EventFun on '" + gameObject().name() + "': no active object named " +
                        kSugarObject);
  }
}

void EventFun::obj_false() {
  SetActiveAll(listofobj_false, false);
}

void EventFun::char_fun(std::string name) {
  // A y of 0 means no placement, even with x set: (2, 0) leaves the object where it is.
  if (pos.y != 0)
    if (auto* object = char_posobj.get()) PlaceLocal(*object, pos);
  auto* character = obj_anime.get();
  auto* animator = character ? character->GetComponent<engine::Animator>() : nullptr;
  if (!animator) {
    world().log().Error("EventFun on '" + gameObject().name() + "': no character animator for " +
                        name);
    return;
  }
  animator->Rebind();
  animator->Play(name);
  // Switched on last, when the named state has already been chosen.
  animator->SetEnabled(true);
}

void EventFun::sound_fun() {
  for (const auto& item : listofaudio)
    if (auto* source = item.get()) source->Play();
}

void EventFun::animator_falsefun() {
  SetEnabledAll(listofanime_false, false);
}

// The sprites go off and the counter is reset at once; the scene itself is left only when the
// routine has run out.
void EventFun::nxt_fun() {
  SetEnabledAll(listofsp_nxtfalse, false);
  TriggerScript::val(world()) = 0;
  StartRoutine("wait_fun");
}

engine::Routine EventFun::Color_fade() {
  // Each pass adds the growing step to the alpha it finds, so a transparent sprite is opaque
  // after about 20 passes; the loop still runs its full course before the next sprite.
  for (std::size_t i = 0; i < listofalpha_inc.size(); ++i) {
    float f = 0;
    do {
      // The colour is forced to white and the step f starts at 0, so the first pass leaves the
      // alpha alone. After four passes 0 + 1 + 2 + 3 = 6 steps of kFadeStep have been added. A
      // missing sprite still takes its full turn of waits, which keeps the timing of those after
      // it.
      if (auto* renderer = listofalpha_inc[i].get())
        renderer->color = {1, 1, 1, renderer->color.a + f};
      co_await engine::WaitForSeconds{kFadeWait};
      f += kFadeStep;
    } while (f <= 1);
    world().log().Info("i m in color");
  }
  co_await engine::NextFrame{};
}

// The celebration starts 1.5 s after the call and the hand-over follows at 1.5 + 1.7 = 3.2 s,
// which gives the particles 1.7 s on screen.
engine::Routine EventFun::wait_fun() {
  co_await engine::WaitForSeconds{kCelebrationWait};
  handover::Celebrate(world(), nxt_particle);
  co_await engine::WaitForSeconds{kLeaveWait};
  // The next scene is the fixed kBatterScene; scene_name, which oven_nxt loads, plays no part
  // here.
  handover::ToLoadingScene(world(), kBatterScene);
}

}  // namespace game
