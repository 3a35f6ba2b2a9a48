// The cake choice scene.
#include "game/kitchen/scene1.h"

#include "game/interaction/handover.h"
#include "game/kitchen/slots.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// Draws the run's cake and customer, shows them, and leaves once the bubble is tapped. Start puts
// both picks in statics of Scene1, which later scenes use as list indexes. bubble_click sets off
// the effects and schedules wait_fornxt, which hands over to the loading scene. CheckSetup covers
// the same slots that the other methods use, so a change to one calls for a change to the other.
constexpr const char* kThings = "listofthings";
constexpr const char* kNextScene = "Scene2";

}  // namespace

void Scene1::Start() {
  auto& log = world().log();
  log.Info(" Scene 1 start ");
  // All characters are hidden first, so that only the drawn one shows whatever the scene had
  // active.
  for (const auto& character : listofchar)
    if (auto* object = character.get()) object->SetActive(false);
  // The upper bound is exclusive: the picks are 0 to 4 and 0 or 1, which fit lists of five and two
  // entries.
  cake_value = world().random().Range(0, kCakeKinds);
  char_value = world().random().Range(0, kCharacters);
  log.Info("Cake_value= " + std::to_string(cake_value));

  const kitchen::Slots characters(*this, listofchar, "listofchar");
  if (auto* character = characters.Object(static_cast<std::size_t>(char_value)))
    character->SetActive(true);
  const kitchen::Slots things(*this, listofthings, kThings);
  if (auto* cake = things.Get<engine::SpriteRenderer>(0)) {
    // A list that is too short is logged and the renderer keeps the sprite it had.
    if (static_cast<std::size_t>(cake_value) < listofcake_sp.size())
      cake->sprite = listofcake_sp[static_cast<std::size_t>(cake_value)];
    else
      log.Error("Scene1: no cake picture " + std::to_string(cake_value) + " in listofcake_sp");
  }
  things.SetActive(1, true);
}

void Scene1::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots things(*this, listofthings, kThings);
  things.Expect<engine::SpriteRenderer>(problems, 0);
  things.ExpectObject(problems, 1);
  things.ExpectObject(problems, 3);
  things.Expect<engine::ParticleSystem>(problems, 4);
  things.Expect<engine::AudioSource>(problems, 5);
  things.Expect<engine::ParticleSystem>(problems, 6);
  things.Expect<engine::AudioSource>(problems, 7);
  kitchen::ExpectAtLeast(problems, listofcake_sp.size(), kCakeKinds, "listofcake_sp",
                         "a picture per cake kind");
  for (std::size_t i = 0; i < listofcake_sp.size(); ++i)
    if (!listofcake_sp[i])
      problems.push_back("listofcake_sp entry " + std::to_string(i) + " is empty");
  const kitchen::Slots characters(*this, listofchar, "listofchar");
  for (std::size_t i = 0; i < kCharacters; ++i) characters.ExpectObject(problems, i);
}

void Scene1::bubble_click() {
  const kitchen::Slots things(*this, listofthings, kThings);
  // The tween is stopped by its object, so no handle to it has to be kept.
  if (auto* pulsing = things.Object(3)) world().tweens().Stop(*pulsing);
  if (auto* burst = things.Get<engine::ParticleSystem>(6)) burst->Play();
  if (auto* burst = things.Get<engine::ParticleSystem>(4)) burst->Play();
  things.PlaySound(5);
  things.PlaySound(7);
  // The string must match the operation name in RegisterScene1. The delay of one second leaves the
  // bursts and sounds time to be noticed before the scene changes.
  Invoke("wait_fornxt", kLeaveDelay);
}

void Scene1::wait_fornxt() {
  handover::ToLoadingScene(world(), kNextScene);
}

void RegisterScene1(engine::Registry& registry) {
  registry.Add<Scene1>("Scene1")
      .Field("listofcake_sp", &Scene1::listofcake_sp)
      .Field("listofthings", &Scene1::listofthings)
      .Field("listofchar", &Scene1::listofchar)
      .Op("bubble_click", &Scene1::bubble_click)
      .Op("wait_fornxt", &Scene1::wait_fornxt);
}

}  // namespace game
