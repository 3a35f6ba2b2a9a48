#include "platform/engine/input.h"

#include "platform/engine/backend.h"

namespace engine {

void Input::Sample(const RawInput&) { (void)world_; }
void RegisterInputTypes(Registry&) {}

}  // namespace engine
