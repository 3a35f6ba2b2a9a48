#include "platform/engine/physics.h"

namespace engine {

void Physics::FixedStep() { (void)world_; }
void RegisterPhysicsTypes(Registry&) {}

}  // namespace engine
