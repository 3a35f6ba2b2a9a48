#include "platform/engine/tween.h"

namespace engine {

void Tweens::Advance() { (void)world_; }
void RegisterTweenTypes(Registry&) {}

}  // namespace engine
