// The celebration and the hand-over to the loading scene.
#include "game/interaction/handover.h"

#include "game/state/run.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace game::handover {

// Ends a scene in two separate calls: Celebrate starts the sound and one effect, and
// ToLoadingScene stores the target in the run before it loads the scene, with any wait between
// them left to the caller.
void Celebrate(engine::World& world, const engine::Ref<engine::ParticleSystem>& fallback) {
  if (auto* sound = world.Find(kSoundName))
    if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
  if (auto* effect = world.Find(kEffectName)) {
    // An effect object found without particles plays nothing: the fallback stands in only for a
    // missing object.
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->Play();
  } else if (auto* particles = fallback.get()) {
    particles->Play();
  }
}

void ToLoadingScene(engine::World& world, const std::string& target) {
  Run::Of(world).sceneToBeLoad = target;  // `LoadingInGame::sceneToBeLoad`
  world.scenes().LoadScene(Run::kLoadingScene);
}

}  // namespace game::handover
