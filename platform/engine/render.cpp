// Sprite renderers, their world bounds and the drawing order the backend follows.
#include "platform/engine/render.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/particles.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"

namespace engine {

// Works out where sprites lie in the world and in which order renderers are drawn. A sprite joins
// the Renderers list when attached and leaves it when detached; being disabled only makes Drawable
// false. Each request for an order filters the list, copies the sort criteria into the shared
// keys_ buffer and sorts that. Because even the const calls rewrite keys_, two of them must not
// run at once on the same service.
int Renderer::sortingLayerIndex() const {
  int& index = sortingLayerName.index_;
  if (index == SortingLayerName::kUnresolved)
    index = world().resources().SortingLayerIndex(sortingLayerName.str());
  return index < 0 ? 0 : index;
}

// Looks the name up afresh instead of using the cached index. An undeclared layer still draws, at
// index 0, so this report is what reveals the mistake.
void Renderer::CheckSetup(std::vector<std::string>& problems) const {
  if (world().resources().SortingLayerIndex(sortingLayerName.str()) < 0)
    problems.push_back("sorting layer \"" + sortingLayerName.str() +
                       "\" is not declared in the project settings");
}

Rect SpriteRenderer::worldBounds() const {
  const Vector3 p = transform().position();
  if (!sprite) return {p.x, p.y, 0, 0};
  // Edges are measured from the pivot: a 2 by 1 sprite with pivot (0.5, 0.5) spans -1 to 1 across
  // and -0.5 to 0.5 up. Turned by 90 degrees, its box becomes 1 wide and 2 high.
  const Vector2 size = sprite->worldSize();
  const float left = -sprite->pivot.x * size.x, right = left + size.x;
  const float bottom = -sprite->pivot.y * size.y, top = bottom + size.y;
  const Transform::Affine m = transform().WorldMatrix();
  const Vector3 corners[4] = {m.Apply({left, bottom, 0}), m.Apply({right, bottom, 0}),
                              m.Apply({left, top, 0}), m.Apply({right, top, 0})};
  Vector2 lo = corners[0].xy(), hi = lo;
  for (const auto& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool SpriteRenderer::Drawable() const {
  return sprite && isActiveAndEnabled();
}

void SpriteRenderer::OnAttach() {
  world().renderers().Add(*this);
}

void SpriteRenderer::OnDetach() {
  world().renderers().Remove(*this);
}

// Enter gives a fresh serial on every attach, so a sprite attached again moves in front of those
// it ties with.
void Renderers::Add(SpriteRenderer& sprite) {
  Enter(sprite);
  sprite.listSlot_ = sprites_.size();
  sprites_.push_back(&sprite);
}

void Renderers::Remove(SpriteRenderer& sprite) {
  // The list's order is free (drawing sorts by its own keys): the last one takes the place.
  const std::size_t slot = sprite.listSlot_;
  // A sprite that is not listed may hold a stale slot, or the initial 0 that belongs to another,
  // so the pointer is checked as well.
  if (slot >= sprites_.size() || sprites_[slot] != &sprite) return;
  // Removing A from [A, B, C] gives [C, B] with C's slot now 0. Removing the last entry just
  // assigns it to itself before the pop.
  sprites_[slot] = sprites_.back();
  sprites_[slot]->listSlot_ = slot;
  sprites_.pop_back();
}

void Renderers::AddKey(Renderer& r) const {
  // Layer and position are read once per renderer here, not again at every comparison.
  keys_.push_back(
      {r.sortingLayerIndex(), r.sortingOrder, r.transform().position().z, r.drawSerial_, &r});
}

// std::sort does not keep the order of equals; the serial decides ties, so sprites at the same
// depth do not swap between frames.
void Renderers::SortKeys() const {
  std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.serial < b.serial;
  });
}

std::vector<SpriteRenderer*> Renderers::DrawOrder() const {
  keys_.clear();
  for (auto* r : sprites_)
    if (r->Drawable()) AddKey(*r);
  SortKeys();
  std::vector<SpriteRenderer*> out;
  out.reserve(keys_.size());
  // The downcast holds because only entries of sprites_ were given keys above.
  for (const auto& k : keys_) out.push_back(static_cast<SpriteRenderer*>(k.renderer));
  return out;
}

void Renderers::DrawList(std::vector<Renderer*>& out) const {
  keys_.clear();
  for (auto* r : sprites_)
    if (r->Drawable()) AddKey(*r);
  // Particle systems go into the same sort, so they can fall between two sprites.
  for (auto* p : world_.particles().all())
    if (p->Drawable()) AddKey(*p);
  SortKeys();
  // Clearing keeps the capacity, so a buffer reused by the caller rarely allocates.
  out.clear();
  for (const auto& k : keys_) out.push_back(k.renderer);
}

void RegisterRenderTypes(Registry& registry) {
  // Must come before SpriteRenderer, whose Base call throws if this type is not registered yet.
  // Being abstract, it gets no factory; its two fields reach derived types through FindField.
  registry.Add<Renderer>("Renderer")
      .Field("sortingLayer", &Renderer::sortingLayerName)
      .Field("order", &Renderer::sortingOrder);
  registry.Add<SpriteRenderer>("SpriteRenderer")
      .Base<Renderer>()
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("textureOffset", &SpriteRenderer::textureOffset);
}

}  // namespace engine
