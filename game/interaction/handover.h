// The end of a baking scene, shared by the drop steps and the step actions: the celebration
// (the "partsnd" sound, the "finalpart" effect or the step's own), then the loading scene
// towards the next one.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace engine {
class World;
class ParticleSystem;
}  // namespace engine

namespace game::handover {

inline constexpr const char* kSoundName = "partsnd";
inline constexpr const char* kEffectName = "finalpart";

// Plays the "partsnd" sound when that object is active; plays the "finalpart" effect when
// that object is active, else `fallback` when set.
void Celebrate(engine::World& world, const engine::Ref<engine::ParticleSystem>& fallback);
// Names `target` as the loading scene's next scene and loads the loading scene.
void ToLoadingScene(engine::World& world, const std::string& target);

}  // namespace game::handover
