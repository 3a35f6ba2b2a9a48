// Sprite renderers: a sprite asset drawn at its object's transform, with colour and alpha,
// sorting layer and order, flips and a texture offset for scrolling pictures. The Renderers
// service keeps every live renderer for the backend, in drawing order on request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
struct Sprite;

// A sorting layer by its name in the project settings. A renderer looks the layer's place up
// once after each change of name (when it is next sorted), not every frame.
class SortingLayerName {
 public:
  SortingLayerName() = default;
  SortingLayerName(std::string name) : name_(std::move(name)) {}
  SortingLayerName(const char* name) : name_(name) {}
  SortingLayerName(const SortingLayerName& other) : name_(other.name_) {}
  SortingLayerName& operator=(const SortingLayerName& other) { return *this = other.name_; }
  SortingLayerName& operator=(std::string name) {
    name_ = std::move(name);
    index_ = kUnresolved;
    return *this;
  }
  SortingLayerName& operator=(const char* name) { return *this = std::string(name); }

  const std::string& str() const { return name_; }
  operator const std::string&() const { return name_; }
  bool operator==(std::string_view other) const { return name_ == other; }

 private:
  friend class Renderer;
  static constexpr int kUnresolved = -2;
  std::string name_ = "Default";
  mutable int index_ = kUnresolved;  // in the settings' list; -1: not declared there
};

template <>
struct FieldCodec<SortingLayerName> {
  static const char* Name() { return "string"; }
  static void Read(const nlohmann::json& j, SortingLayerName& out, LoadContext& ctx) {
    std::string name;
    FieldCodec<std::string>::Read(j, name, ctx);
    out = std::move(name);
  }
};

// Base of everything drawn in the world (sprite renderers, particle systems). Scene keys:
// "sortingLayer" (a layer name of the project settings) and "order".
class Renderer : public Component {
 public:
  SortingLayerName sortingLayerName;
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

 private:
  friend class Renderers;
  std::size_t listSlot_ = 0;  // its place in the service's list, which it leaves in one step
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
  // Every live sprite renderer, in no particular order (drawing sorts them).
  const std::vector<SpriteRenderer*>& all() const { return sprites_; }

 private:
  friend class SpriteRenderer;
  friend class ParticleSystem;
  void Enter(Renderer& renderer) { renderer.drawSerial_ = nextSerial_++; }
  void Add(SpriteRenderer& sprite);
  void Remove(SpriteRenderer& sprite);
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
