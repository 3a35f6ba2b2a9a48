// The drop step: the match test on every trigger entry, the 25 parts of the step in their
// fixed order, and the hand-over to the next scene.
#include "game/interaction/trigger_script.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "game/interaction/drag.h"
#include "game/interaction/handover.h"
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

// Tests what enters the trigger against parent_name and child_name, and on a match runs the
// configured parts of the step in one call. Lists and references left empty are skipped, so one
// component can serve many different steps. Later work is started by name: CallAferWait and
// CallAferWait_2 through Invoke, wait_fun as a routine that ends in the handover functions. The
// step counter behind val lives in the run, not in the component, so the steps of different
// objects add to the same number.
constexpr const char* kMilkObject = "milkObj";
constexpr const char* kButterObject = "butterObj";
constexpr const char* kFinalScene = "Scene8";
constexpr const char* kIngredientScene = "Scene4";
constexpr const char* kHomeScene = "HomePage";
constexpr const char* kDecorationScene = "Scene6";

// A whole number as a player reads it: optional blanks around, an optional sign, digits.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  // std::from_chars accepts a leading minus but not a plus, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12a" stops before the "a" and is refused, as is a number too large for 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // The limit is moved to the other side so the test itself cannot overflow: with a at kMax - 2
  // and b 5, a is above kMax - 5 and the result is kMax.
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

void PauseHint(engine::World& world, engine::GameObject* object) {
  if (object && object->GetComponent<Scale_script>()) world.tweens().Pause(*object);
}

}  // namespace

bool TriggerScript::Matches(const engine::GameObject& entering) const {
  const engine::GameObject& carrier = gameObject();
  switch (triggermode) {
    case TriggerMode::ptp:
      return carrier.name() == parent_name && entering.name() == child_name;
    case TriggerMode::ptt:
      return carrier.name() == parent_name && entering.CompareTag(child_name);
    case TriggerMode::ttt:
      return carrier.CompareTag(parent_name) && entering.CompareTag(child_name);
  }
  // A mode outside the three matches nothing.
  return false;
}

void TriggerScript::OnTriggerEnter(engine::Collider& other) {
  if (!Matches(other.gameObject())) return;
  // Tags stand in for names here, as the step has always done: such lookups may find nothing.
  RunStep(world().Find(parent_name), world().Find(child_name));
}

// Only the hint pause below uses the two objects, so a lookup that found nothing costs just that
// pause and the rest of the step still runs.
void TriggerScript::RunStep(engine::GameObject* first, engine::GameObject* second) {
  engine::World& w = world();
  auto& tweens = w.tweens();

  if (auto* hint = IncatorInd.get()) hint->SetActive(false);
  // These two depend on the configured parent_name, not on a flag: "milkObj" opens the butter
  // stage 5 s after the drop, "butterObj" the egg stage 2.5 s after it.
  if (parent_name == kMilkObject) Invoke("CallAferWait", kButterDelay);
  if (parent_name == kButterObject) Invoke("CallAferWait_2", kEggDelay);

  for (const auto& p : listofpart)
    if (auto* particles = p.get()) particles->Play();
  for (const auto& o : listofbc_false)
    if (auto* object = o.get())
      if (auto* box = object->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
  // A drag destroyed while held ends at once: the object stays where it was dropped.
  for (const auto& d : listofdrag_false)
    if (auto* drag = d.get()) w.Destroy(*drag);
  for (const auto& o : listofsort_nor)
    if (auto* object = o.get())
      if (auto* renderer = object->GetComponent<engine::SpriteRenderer>())
        renderer->sortingLayerName = "Default";
  for (const auto& o : listofScale_Stop)
    if (auto* object = o.get()) tweens.Pause(*object);
  if (scale_false) {
    PauseHint(w, first);
    PauseHint(w, second);
  }
  for (const auto& b : listofbtn_false)
    if (auto* button = b.get()) button->interactable = false;
  // Enabling comes after disabling, so a button in both lists ends up interactable.
  for (const auto& b : listofbtn_true)
    if (auto* button = b.get()) button->interactable = true;
  for (const auto& a : listofaudio)
    if (auto* source = a.get()) source->Play();
  for (const auto& a : listofanimator_true)
    if (auto* animator = a.get()) {
      animator->Rebind();
      animator->SetEnabled(true);
    }
  for (const auto& r : listofalpha_sp)
    if (auto* renderer = r.get()) {
      renderer->SetEnabled(true);
      // White is also opaque, so a sprite left transparent shows in full.
      renderer->color = engine::Color::White();
    }
  for (const auto& c : listofbc_true)
    if (auto* box = c.get()) box->SetEnabled(true);
  for (const auto& o : listofbc_destroy)
    if (auto* object = o.get())
      if (auto* box = object->GetComponent<engine::BoxCollider>()) w.Destroy(*box);
  for (const auto& r : listofhand_false)
    if (auto* renderer = r.get()) renderer->SetEnabled(false);
  for (const auto& r : listofhand_true)
    if (auto* renderer = r.get()) renderer->SetEnabled(true);
  if (preference_bool) w.prefs().SetInt(preference_name, 1);
  for (const auto& p : listofparticle_stop)
    if (auto* particles = p.get()) particles->Stop();
  for (const auto& a : listofRebind_anime)
    if (auto* animator = a.get()) {
      animator->Rebind();
      // One anime_name serves the whole list, so each animator in it needs a state of that name.
      animator->Play(anime_name);
      animator->SetEnabled(true);
    }
  AddMoney();
  if (move_next) {
    // This reset runs before the increment at the end of the step, so a step with both move_next
    // and a positive count leaves the counter at 1.
    val(world()) = 0;
    if (!scene_name.empty()) StartRoutine("wait_fun");
  }
  if (obj_move2)
    if (auto* object = move_obj.get()) object->transform().localPosition = {pos.x, pos.y, 0};
  for (const auto& o : obj_false)
    if (auto* object = o.get()) object->SetActive(false);
  // Showing comes after hiding, so an object in both lists ends up active.
  for (const auto& o : obj_true)
    if (auto* object = o.get()) object->SetActive(true);
  // count is a switch, not an amount: 3 raises the counter by 1, just as 1 does.
  if (count > 0) ++val(world());
}

void TriggerScript::CheckSetup(std::vector<std::string>& problems) const {
  if (move_next && scene_name.empty())
    problems.push_back(
        "move_next is set and scene_name is empty: the step would never hand "
        "over to the next scene");
}

void TriggerScript::AddMoney() {
  auto* holder = machine_txt.get();
  // Leaving here for a zero amount keeps the counter's text untouched, even when it is not a
  // number.
  if (!holder || money_val == 0) return;
  auto* text = holder->GetComponent<engine::Text>();
  if (!text) {
    world().log().Error("TriggerScript on '" + gameObject().name() + "': money counter '" +
                        holder->name() + "' has no text");
    return;
  }
  std::int64_t shown = 0;
  if (auto parsed = ParseWholeNumber(text->text)) {
    shown = *parsed;
  } else {
    // The counter goes on from nothing rather than stall the step.
    world().log().Warning("TriggerScript on '" + gameObject().name() + "': money counter reads \"" +
                          text->text + "\", not a whole number; counting from 0");
  }
  // A text of "120" and a money_val of 30 give "150"; an unreadable text gives "30". A negative
  // money_val lowers the counter, with no stop at 0.
  const std::int64_t sum = SaturatingAdd(shown, money_val);
  world().log().Info("money= " + std::to_string(sum));
  text->text = std::to_string(sum);
}

void TriggerScript::CallMixingBowl(const char* operation) {
  if (auto* bowl = s4Btn.get()) {
    // The bowl is held as a plain component and called by operation name, so this code does not
    // depend on its type.
    bowl->Call(operation);
  } else {
    world().log().Error("TriggerScript on '" + gameObject().name() +
                        "': no mixing bowl (s4Btn) for " + operation);
  }
}

void TriggerScript::CallAferWait() {
  CallMixingBowl("ButterAndIndi");
}

void TriggerScript::CallAferWait_2() {
  CallMixingBowl("ActiveEggAndIndi");
}

engine::Routine TriggerScript::wait_fun() {
  const std::string& scene = world().scenes().activeScene().name;
  // In these two scenes the buttons are turned off first, so neither can be tapped during the five
  // seconds of waiting below.
  if (scene == kFinalScene || scene == kIngredientScene) {
    if (auto* button = BackBtn.get()) button->interactable = false;
    if (auto* button = NextBtn.get()) button->interactable = false;
  }
  co_await engine::WaitForSeconds{1};
  handover::Celebrate(world(), nxt_particle);
  co_await engine::WaitForSeconds{4};
  // scene_name only decides whether this routine starts; the destination comes from the active
  // scene. "Scene8" leads to "HomePage", any other scene to "Scene6".
  const bool final = world().scenes().activeScene().name == kFinalScene;
  handover::ToLoadingScene(world(), final ? kHomeScene : kDecorationScene);
}

}  // namespace game
