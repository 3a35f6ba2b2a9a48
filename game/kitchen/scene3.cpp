// The shaping machine and carrier scene.
#include "game/kitchen/scene3.h"

#include "game/interaction/handover.h"
#include "game/kitchen/entries.h"
#include "game/kitchen/scene1.h"
#include "game/state/run.h"
#include "keys/prefs_keys.h"
#include "platform/engine/animator.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// Plays the shaping scene as a chain in which one step opens the next. Awake draws the cake's base
// and shape, and Start rolls the carrier in. The end of that ride calls move_complete, which makes
// the on button clickable; machineon_fun swaps it for the off button, and machineoff_fun swaps
// them back and starts wait_move. That routine rolls the carrier out, saves the completion and
// hands over to the next scene.
constexpr const char* kNextScene = "Scene5";

}  // namespace

// Both lists are indexed by the same kind, so kind 1 takes entry 1 of each. Where Entry yields
// nothing, the slot keeps the sprite it had.
void Scene3::Awake() {
  const int kind = Scene1::cake_value(world());
  if (const auto* base = kitchen::Entry(*this, listofcakebase, "listofcakebase", kind))
    Things().SetSprite(Thing::base, *base);
  if (const auto* shape = kitchen::Entry(*this, listofcakeshape, "listofcakeshape", kind))
    Things().SetSprite(Thing::shape, *shape);
}

void Scene3::Start() {
  world().log().Info(" Scene 3 start ");
  // wait_move saves this flag, so the next button is placed at once when the scene was completed
  // before. The ride below starts either way.
  if (keys::EqualsOne(world().prefs(), keys::kS3btn))
    if (auto* next = Things().Object(Thing::next)) kitchen::PlaceNextButton(*next);
  // The carrier's rides run in the second tween group, apart from the hints' pulses.
  if (auto* carrier = Things().Object(Thing::carrier))
    world().secondTweens().MoveLocalX(*carrier, kPlan.arriveX,
                                      {.duration = kPlan.rollSeconds,
                                       .ease = engine::Ease::Linear,
                                       .onCompleteCallback = [self = engine::Ref<Scene3>(this)] {
                                         // The callback holds a Ref, not a bare this, so a scene
                                         // that is gone when the ride ends is skipped.
                                         if (auto* scene = self.get()) scene->move_complete();
                                       }});
  Wheels(true);
}

void Scene3::CheckSetup(std::vector<std::string>& problems) const {
  Things().Check(problems, kThings);
  kitchen::ExpectAtLeast(problems, listofcakeshape.size(), Scene1::kCakeKinds, "listofcakeshape",
                         "a shape per cake kind");
  kitchen::ExpectAtLeast(problems, listofcakebase.size(), Scene1::kCakeKinds, "listofcakebase",
                         "a base per cake kind");
  for (std::size_t i = 0; i < listofwheel.size(); ++i)
    if (!listofwheel[i].live())
      problems.push_back("listofwheel entry " + std::to_string(i) + " is empty");
  kitchen::ExpectSet(problems, backBtn.live(), "backBtn");
  kitchen::ExpectSet(problems, NextBtn.live(), "NextBtn");
}

void Scene3::Wheels(bool turning) {
  for (const auto& wheel : listofwheel)
    if (auto* animator = wheel.get()) animator->SetEnabled(turning);
}

void Scene3::move_complete() {
  const auto things = Things();
  things.ShowSprite(Thing::onHand, true);
  things.StopSound(Thing::rolling);
  things.Clickable(Thing::onBtn, true);
  Wheels(false);
}

void Scene3::machineon_fun() {
  const auto things = Things();
  things.ShowSprite(Thing::onHand, false);
  // Nothing in machineoff_fun undoes this: the on button comes back into view there but stays
  // unclickable, so the machine runs once per arrival.
  things.Clickable(Thing::onBtn, false);
  things.PlayParticles(Thing::sparkles);
  things.PlayParticles(Thing::flour);
  things.SetActive(Thing::onBtn, false);
  things.SetActive(Thing::offBtn, true);
  things.EnableAnimator(Thing::gear, true);
  things.EnableAnimator(Thing::press, true);
}

void Scene3::machineoff_fun() {
  const auto things = Things();
  things.Clickable(Thing::offBtn, false);
  things.ShowSprite(Thing::onHand, false);
  things.StopParticles(Thing::sparkles);
  things.StopParticles(Thing::flour);
  things.SetActive(Thing::offBtn, false);
  things.SetActive(Thing::onBtn, true);
  StartRoutine("wait_move");
}

// Counted from the off press: the carrier starts out at 1 second, the celebration comes at 3, the
// 3-second ride ends at 4 and the scene is left at 4.5.
engine::Routine Scene3::wait_move() {
  co_await engine::WaitForSeconds{kPlan.offToRolling};

  Things().EnableAnimator(Thing::press, false);
  Things().PlaySound(Thing::rolling);
  if (auto* carrier = Things().Object(Thing::carrier))
    world().secondTweens().MoveLocalX(
        *carrier, kPlan.leaveX, {.duration = kPlan.rollSeconds, .ease = engine::Ease::Linear});
  Wheels(true);
  co_await engine::WaitForSeconds{kPlan.rollingToDone};

  // Both buttons are locked so that a press cannot compete with the hand-over during the last 1.5
  // seconds.
  if (auto* button = backBtn.get()) button->interactable = false;
  if (auto* button = NextBtn.get()) button->interactable = false;
  Things().PlayParticles(Thing::done);
  Things().PlaySound(Thing::jingle);
  // Saved before the last wait, so the completion is already on record while the celebration
  // plays.
  world().prefs().SetInt(keys::kS3btn, 1);
  Run::Of(world()).Reach(Run::Stage::Shaped);
  world().log().Info("sceneComplete");
  co_await engine::WaitForSeconds{kPlan.doneToLeave};

  handover::ToLoadingScene(world(), kNextScene);
}

// The wait_move string here must match the one machineoff_fun passes to StartRoutine.
void RegisterScene3(engine::Registry& registry) {
  registry.Add<Scene3>("Scene3")
      .Field("listofcakeshape", &Scene3::listofcakeshape)
      .Field("listofcakebase", &Scene3::listofcakebase)
      .Field("listofthings", &Scene3::listofthings)
      .Field("listofwheel", &Scene3::listofwheel)
      .Field("backBtn", &Scene3::backBtn)
      .Field("NextBtn", &Scene3::NextBtn)
      .Op("machineon_fun", &Scene3::machineon_fun)
      .Op("machineoff_fun", &Scene3::machineoff_fun)
      .Op("move_complete", &Scene3::move_complete)
      .Op("wait_move", &Scene3::wait_move);
}

}  // namespace game
