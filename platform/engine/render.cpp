// Sprite renderers (being completed).
#include "platform/engine/render.h"

#include <algorithm>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace engine {

int Renderer::sortingLayerIndex() const {
  const int i = world().resources().SortingLayerIndex(sortingLayerName);
  return i < 0 ? 0 : i;
}

Rect SpriteRenderer::worldBounds() const { return {}; }
void SpriteRenderer::OnAttach() { world().renderers().sprites_.push_back(this); }
void SpriteRenderer::OnDetach() { std::erase(world().renderers().sprites_, this); }
std::vector<SpriteRenderer*> Renderers::DrawOrder() const { return sprites_; }

void RegisterRenderTypes(Registry& registry) {
  registry.Add<Renderer>("Renderer");
  registry.Add<SpriteRenderer>("SpriteRenderer").Base<Renderer>();
}

}  // namespace engine
