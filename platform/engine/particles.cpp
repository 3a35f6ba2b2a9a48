#include "platform/engine/particles.h"

namespace engine {

void Particles::Advance() { (void)world_; }
void RegisterParticleTypes(Registry&) {}

}  // namespace engine
