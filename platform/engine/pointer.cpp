#include "platform/engine/pointer.h"

namespace engine {

void PointerRouter::Route() { (void)world_; }
void RegisterPointerTypes(Registry&) {}

}  // namespace engine
