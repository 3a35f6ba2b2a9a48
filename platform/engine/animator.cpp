#include "platform/engine/animator.h"

namespace engine {

void Animators::Advance() { (void)world_; }
void RegisterAnimatorTypes(Registry&) {}

}  // namespace engine
