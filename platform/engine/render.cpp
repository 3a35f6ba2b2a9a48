#include "platform/engine/render.h"

namespace engine {

void Renderers::Draw() { (void)world_; }
void RegisterRenderTypes(Registry&) {}

}  // namespace engine
