// Screen points of objects, for scripted input: the UI rectangle's centre under a canvas,
// else the collider's or the sprite's world centre seen through the main camera.
#include "platform/backend/screen_point.h"

#include "platform/engine/camera.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace backend {

std::optional<engine::Vector2> ScreenPointOf(engine::World& world, engine::GameObject& object) {
  if (world.ui().CanvasOf(object)) return world.ui().ScreenRectOf(object).center();

  std::optional<engine::Vector3> point;
  // An enabled collider is where a finger would land; a disabled one still marks the place.
  engine::Collider* collider = nullptr;
  for (auto* c : object.GetComponents<engine::Collider>())
    if (!collider || (c->enabled() && !collider->enabled())) collider = c;
  if (collider) {
    point = engine::Vector3(collider->worldBounds().center());
    point->z = collider->worldDepth();
  } else if (const auto* sprite = object.GetComponent<engine::SpriteRenderer>()) {
    const engine::Rect bounds = sprite->worldBounds();
    if (bounds.width > 0 || bounds.height > 0) {
      point = engine::Vector3(bounds.center());
      point->z = object.transform().position().z;
    }
  }
  if (!point) return std::nullopt;
  const engine::Camera* camera = world.mainCamera();
  if (!camera) return std::nullopt;
  return camera->WorldToScreenPoint(*point).xy();
}

}  // namespace backend
