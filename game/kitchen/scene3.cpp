// The shaping machine and carrier scene.
#include "game/kitchen/scene3.h"

#include "game/interaction/handover.h"
#include "game/kitchen/scene1.h"
#include "game/kitchen/slots.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// Takes the cake through the shaping machine as a chain in which each step enables the next. Awake
// sets the pictures by Scene1::cake_value, and Start rolls the carrier in; the end of that ride
// calls move_complete, which enables the on button. machineon_fun swaps it for the off button, and
// machineoff_fun starts wait_move, which rolls the carrier out, stores the completion flag and
// hands over. The wheels' animators are switched on for both rides.
constexpr const char* kThings = "listofthings";
constexpr const char* kDoneKey = "s3btn";
constexpr const char* kNextScene = "Scene5";

void Clickable(const kitchen::Slots& slots, std::size_t index, bool clickable) {
  // The button stays visible; only its response to presses changes, unlike with SetActive.
  if (auto* button = slots.Get<engine::Button>(index)) button->interactable = clickable;
}

void SetParticles(const kitchen::Slots& slots, std::size_t index, bool playing) {
  if (auto* particles = slots.Get<engine::ParticleSystem>(index))
    playing ? particles->Play() : particles->Stop();
}

void SetAnimator(const kitchen::Slots& slots, std::size_t index, bool enabled) {
  if (auto* animator = slots.Get<engine::Animator>(index)) animator->SetEnabled(enabled);
}

}  // namespace

void Scene3::Awake() {
  const kitchen::Slots things(*this, listofthings, kThings);
  const auto cake = static_cast<std::size_t>(Scene1::cake_value);
  // Base and shape share one index, so both lists must be in the same cake order. This runs in
  // Awake, so the pictures are in place before Start moves the carrier.
  auto dress = [&](std::size_t slot, const std::vector<const engine::Sprite*>& pictures,
                   const char* field) {
    auto* renderer = things.Get<engine::SpriteRenderer>(slot);
    if (!renderer) return;
    // Cake 4 needs five entries; with fewer, the slot keeps its sprite and the log names the list.
    if (cake < pictures.size())
      renderer->sprite = pictures[cake];
    else
      world().log().Error("Scene3: no picture " + std::to_string(cake) + " in " + field);
  };
  dress(5, listofcakebase, "listofcakebase");
  dress(6, listofcakeshape, "listofcakeshape");
}

void Scene3::Start() {
  world().log().Info(" Scene 3 start ");
  const kitchen::Slots things(*this, listofthings, kThings);
  // wait_move sets this flag near its end, so it is found here on a visit after the scene was
  // completed.
  if (world().prefs().GetInt(kDoneKey) == 1)
    if (auto* next = things.Object(12)) kitchen::PlaceNextButton(*next);
  // The carrier's rides run in the second tween group, apart from the hints' pulses.
  if (auto* carrier = things.Object(4))
    world().secondTweens().MoveLocalX(*carrier, kArriveX,
                                      {.duration = kRollSeconds,
                                       .ease = engine::Ease::Linear,
                                       .onCompleteCallback = [self = engine::Ref<Scene3>(this)] {
                                         // The ride takes three seconds, and the scene object may
                                         // be gone by its end. The Ref then yields null and
                                         // nothing is called, where a plain captured `this` would
                                         // dangle.
                                         if (auto* scene = self.get()) scene->move_complete();
                                       }});
  for (const auto& wheel : listofwheel)
    if (auto* animator = wheel.get()) animator->SetEnabled(true);
}

void Scene3::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots things(*this, listofthings, kThings);
  things.Expect<engine::Button>(problems, 0);
  things.Expect<engine::Button>(problems, 1);
  things.Expect<engine::Animator>(problems, 2);
  things.Expect<engine::Animator>(problems, 3);
  things.ExpectObject(problems, 4);
  for (std::size_t slot : {5, 6, 7}) things.Expect<engine::SpriteRenderer>(problems, slot);
  for (std::size_t slot : {8, 9, 11}) things.Expect<engine::ParticleSystem>(problems, slot);
  things.Expect<engine::AudioSource>(problems, 10);
  things.ExpectObject(problems, 12);
  things.Expect<engine::AudioSource>(problems, 13);
  kitchen::ExpectAtLeast(problems, listofcakeshape.size(), Scene1::kCakeKinds, "listofcakeshape",
                         "a shape per cake kind");
  kitchen::ExpectAtLeast(problems, listofcakebase.size(), Scene1::kCakeKinds, "listofcakebase",
                         "a base per cake kind");
  // Only empty entries are reported; a list with no wheels at all passes, and the loops over it
  // then do nothing.
  for (std::size_t i = 0; i < listofwheel.size(); ++i)
    if (!listofwheel[i].live())
      problems.push_back("listofwheel entry " + std::to_string(i) + " is empty");
  kitchen::ExpectSet(problems, backBtn.live(), "backBtn");
  kitchen::ExpectSet(problems, NextBtn.live(), "NextBtn");
}

void Scene3::move_complete() {
  const kitchen::Slots things(*this, listofthings, kThings);
  things.ShowSprite(7, true);
  if (auto* rolling = things.Get<engine::AudioSource>(10)) rolling->Stop();
  // Start does not lock this button, so it is closed to presses during the ride only if the scene
  // sets it up that way.
  Clickable(things, 0, true);
  for (const auto& wheel : listofwheel)
    if (auto* animator = wheel.get()) animator->SetEnabled(false);
}

void Scene3::machineon_fun() {
  const kitchen::Slots things(*this, listofthings, kThings);
  things.ShowSprite(7, false);
  // Hiding alone would not be enough: machineoff_fun shows this button again, and it must not
  // start the machine a second time.
  Clickable(things, 0, false);
  SetParticles(things, 8, true);
  SetParticles(things, 9, true);
  things.SetActive(0, false);
  things.SetActive(1, true);
  SetAnimator(things, 2, true);
  SetAnimator(things, 3, true);
}

void Scene3::machineoff_fun() {
  const kitchen::Slots things(*this, listofthings, kThings);
  // Disabled as well as hidden, so that a second press cannot start another wait_move.
  Clickable(things, 1, false);
  things.ShowSprite(7, false);
  SetParticles(things, 8, false);
  SetParticles(things, 9, false);
  things.SetActive(1, false);
  // The on button returns as a picture only, since machineon_fun left it not interactable.
  things.SetActive(0, true);
  StartRoutine("wait_move");
}

// Counting the waits, the carrier leaves at 1 s, the completion burst plays at 3 s and the
// handover comes at 4.5 s. The ride lasts from 1 s to 4 s, so it ends half a second before the
// scene does.
engine::Routine Scene3::wait_move() {
  co_await engine::WaitForSeconds{1};

  {
    const kitchen::Slots things(*this, listofthings, kThings);
    SetAnimator(things, 3, false);
    things.PlaySound(10);
    // This ride has no completion callback: move_complete would bring back the hint and enable the
    // on button again.
    if (auto* carrier = things.Object(4))
      world().secondTweens().MoveLocalX(*carrier, kLeaveX,
                                        {.duration = kRollSeconds, .ease = engine::Ease::Linear});
    for (const auto& wheel : listofwheel)
      if (auto* animator = wheel.get()) animator->SetEnabled(true);
  }
  co_await engine::WaitForSeconds{2};

  {
    // From here the scene leaves by itself, so both navigation buttons are blocked to keep a press
    // from competing with the handover.
    if (auto* button = backBtn.get()) button->interactable = false;
    if (auto* button = NextBtn.get()) button->interactable = false;
    const kitchen::Slots things(*this, listofthings, kThings);
    SetParticles(things, 11, true);
    things.PlaySound(13);
    // Stored before the last wait, so the completion is already recorded if the scene ends during
    // it.
    world().prefs().SetInt(kDoneKey, 1);
    world().log().Info("sceneComplete");
  }
  co_await engine::WaitForSeconds{1.5f};

  handover::ToLoadingScene(world(), kNextScene);
}

// "wait_move" is the name StartRoutine is given above, so the two strings must stay alike.
// move_complete is also reached directly, through the callback in Start.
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
