// Sprite renderers: a sprite asset drawn at its object's transform, with colour and alpha,
// sorting layer and order, flips and a texture offset for scrolling pictures. The Renderers
// service keeps every live renderer for the backend, in drawing order on request.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
struct Sprite;

// Base of everything drawn in the world (sprite renderers, particle systems).
class Renderer : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  // Index of the sorting layer in the project settings (unknown names sort as "Default").
  int sortingLayerIndex() const;
};

class SpriteRenderer : public Renderer {
 public:
  const Sprite* sprite = nullptr;
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  Vector2 textureOffset;  // scrolls the picture inside the sprite, in picture widths

  // World-space bounds of the drawn sprite (x/y), or an empty rect without a sprite.
  Rect worldBounds() const;

 protected:
  void OnAttach() override;
  void OnDetach() override;
};

class Renderers {
 public:
  explicit Renderers(World& world) : world_(world) {}
  // Sprite renderers that would be drawn now (enabled, active, with a sprite), back to front:
  // sorting layer, then order, then farther from the camera (greater z) first.
  std::vector<SpriteRenderer*> DrawOrder() const;
  const std::vector<SpriteRenderer*>& all() const { return sprites_; }

 private:
  friend class SpriteRenderer;
  World& world_;
  std::vector<SpriteRenderer*> sprites_;
};

void RegisterRenderTypes(Registry& registry);

}  // namespace engine
