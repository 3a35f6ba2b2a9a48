// The cake choice scene.
#include "game/kitchen/scene1.h"

#include "game/interaction/handover.h"
#include "game/kitchen/entries.h"
#include "game/state/run.h"
#include "platform/engine/registry.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace game {

namespace {

constexpr const char* kNextScene = "Scene2";

}  // namespace

// A reference into the run, so the draw in Start is stored there directly and outlives this
// scene's component.
int& Scene1::cake_value(engine::World& world) {
  return Run::Of(world).cake;
}

int& Scene1::char_value(engine::World& world) {
  return Run::Of(world).customer;
}

void Scene1::Start() {
  auto& log = world().log();
  log.Info(" Scene 1 start ");
  // All customers are hidden first, so the one drawn below is the only one of the list left
  // showing, whatever the scene file had active.
  for (const auto& character : listofchar)
    if (auto* object = character.get()) object->SetActive(false);
  Run& run = Run::Of(world());
  // Comes before the draws, so that the cake and customer written next belong to the new cake.
  run.NewCake();
  // The upper bound is excluded: 5 kinds give 0 to 4, which are the valid indexes of
  // `listofcake_sp`.
  cake_value(world()) = world().random().Range(0, kPlan.cakeKinds);
  char_value(world()) = world().random().Range(0, kPlan.characters);
  log.Info("Cake_value= " + std::to_string(cake_value(world())));

  // An uncovered or empty slot is logged and the scene starts without a customer instead of
  // stopping.
  if (auto* character = kitchen::LiveEntry(*this, listofchar, "listofchar", char_value(world())))
    character->SetActive(true);
  if (const auto* picture =
          kitchen::Entry(*this, listofcake_sp, "listofcake_sp", cake_value(world())))
    Things().SetSprite(Thing::bubbleCake, *picture);
  Things().SetActive(Thing::bubble, true);
}

void Scene1::CheckSetup(std::vector<std::string>& problems) const {
  Things().Check(problems, kThings);
  kitchen::ExpectAtLeast(problems, listofcake_sp.size(), kPlan.cakeKinds, "listofcake_sp",
                         "a picture per cake kind");
  for (std::size_t i = 0; i < listofcake_sp.size(); ++i)
    if (!listofcake_sp[i])
      problems.push_back("listofcake_sp entry " + std::to_string(i) + " is empty");
  kitchen::ExpectCharacters(*this, listofchar, problems);
}

void Scene1::bubble_click() {
  const auto things = Things();
  // The pulse has its own slot and is stopped before the burst effects start.
  if (auto* pulsing = things.Object(Thing::bubblePulse)) world().tweens().Stop(*pulsing);
  things.PlayParticles(Thing::sparkles);
  things.PlayParticles(Thing::confetti);
  things.PlaySound(Thing::pop);
  things.PlaySound(Thing::chime);
  // Called by name, so the string must match the operation registered below. The delay of 1 leaves
  // the burst time to be seen and heard before the scene changes.
  Invoke("wait_fornxt", kPlan.leaveDelay);
}

void Scene1::wait_fornxt() {
  handover::ToLoadingScene(world(), kNextScene);
}

void kitchen::ExpectCharacters(const engine::Component& owner, const ObjectList& list,
                               std::vector<std::string>& problems) {
  const SlotList characters(owner, list, "listofchar");
  // Checks slots 0 and 1, exactly the indexes the draw can give. Scene2 uses the same check
  // because it shows the customer by the same index.
  for (int i = 0; i < Scene1::kCharacters; ++i)
    characters.CheckAt(problems, static_cast<std::size_t>(i), "a customer", Holds::Object);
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
