// The celebration and the hand-over to the loading scene.
#include "game/interaction/handover.h"

#include "game/flow/loading_in_game.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace game::handover {

void Celebrate(engine::World& world, const engine::Ref<engine::ParticleSystem>& fallback) {
  if (auto* sound = world.Find(kSoundName))
    if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
  if (auto* effect = world.Find(kEffectName)) {
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->Play();
  } else if (auto* particles = fallback.get()) {
    particles->Play();
  }
}

void ToLoadingScene(engine::World& world, const std::string& target) {
  LoadingInGame::sceneToBeLoad(world) = target;
  world.scenes().LoadScene(LoadingInGame::kSceneName);
}

}  // namespace game::handover
