// Sprite renderers: a sprite asset drawn at its object's transform, with colour and alpha,
// sorting layer and order, flips and a texture offset for scrolling pictures. The Renderers
// service keeps every live renderer for the backend, in drawing order on request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
struct Sprite;

// Base of everything drawn in the world (sprite renderers, particle systems). Scene keys:
// "sortingLayer" (a layer name of the project settings) and "order".
class Renderer : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  // Index of the sorting layer in the project settings (unknown names sort as "Default").
  int sortingLayerIndex() const;
  // Whether the backend has anything to draw for this renderer now (enabled, on an active
  // object, with something to show).
  virtual bool Drawable() const = 0;

  void CheckSetup(std::vector<std::string>& problems) const override;

 protected:
  friend class Renderers;
  // Ties in the drawing order go to the renderer attached first (drawn first, so behind).
  std::uint64_t drawSerial_ = 0;
};

class SpriteRenderer : public Renderer {
 public:
  const Sprite* sprite = nullptr;
  Color color = Color::White();
  // Flips mirror the picture inside the sprite's bounds; the bounds stay where they are.
  bool flipX = false;
  bool flipY = false;
  Vector2 textureOffset;  // scrolls the picture inside the sprite, in picture widths

  // World-space bounds of the drawn sprite (x/y): the sprite's world size through the
  // object's world transform, placed by the sprite's pivot at the object's position. A
  // rotated sprite gives the box around its corners. Without a sprite: an empty rect at the
  // object's position.
  Rect worldBounds() const;
  bool Drawable() const override;

 protected:
  void OnAttach() override;
  void OnDetach() override;
};

class Renderers {
 public:
  explicit Renderers(World& world) : world_(world) {}
  // Sprite renderers that would be drawn now (enabled, active, with a sprite), back to front:
  // sorting layer, then order, then farther from the camera (greater z) first, then the
  // renderer attached first.
  std::vector<SpriteRenderer*> DrawOrder() const;
  // Everything to draw now, sprites and particle systems together, back to front as above,
  // into a buffer the caller keeps from frame to frame (the backend's per-frame call).
  void DrawList(std::vector<Renderer*>& out) const;
  const std::vector<SpriteRenderer*>& all() const { return sprites_; }

 private:
  friend class SpriteRenderer;
  friend class ParticleSystem;
  void Enter(Renderer& renderer) { renderer.drawSerial_ = nextSerial_++; }
  void AddKey(Renderer& renderer) const;
  void SortKeys() const;

  World& world_;
  std::vector<SpriteRenderer*> sprites_;
  std::uint64_t nextSerial_ = 0;
  // Sort keys of the last draw list; kept to spare an allocation a frame.
  struct Key {
    int layer;
    int order;
    float z;
    std::uint64_t serial;
    Renderer* renderer;
  };
  mutable std::vector<Key> keys_;
};

void RegisterRenderTypes(Registry& registry);

}  // namespace engine
