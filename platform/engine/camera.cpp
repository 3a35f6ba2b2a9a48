// Orthographic cameras and the main-camera lookup.
#include "platform/engine/camera.h"

#include <algorithm>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace engine {

// A screen height of 0 yields a square view, which avoids a division by zero.
float Camera::aspect() const {
  if (forcedAspect > 0) return forcedAspect;
  const Vector2 screen = world().backend().ScreenSize();
  return screen.y > 0 ? screen.x / screen.y : 1.0f;
}

// The transform's position is the centre. With a size of 5 and an aspect of 2 the view is 20 wide
// and 10 high, starting 10 left of and 5 below the camera.
Rect Camera::viewRect() const {
  const Vector3 p = transform().position();
  const float h = orthographicSize * 2, w = h * aspect();
  return {p.x - w / 2, p.y - h / 2, w, h};
}

// Scales the pixel to a 0..1 share of the screen and lays that share over viewRect; a screen side
// of 0 gives the view's left or lower edge.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Vector2 size = world().backend().ScreenSize();
  const Rect view = viewRect();
  const float u = size.x > 0 ? screen.x / size.x : 0, v = size.y > 0 ? screen.y / size.y : 0;
  // The z of a screen point is its distance in front of the camera.
  return {view.x + u * view.width, view.y + v * view.height, transform().position().z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 point) const {
  const Vector2 size = world().backend().ScreenSize();
  const Rect view = viewRect();
  const float u = view.width > 0 ? (point.x - view.x) / view.width : 0;
  const float v = view.height > 0 ? (point.y - view.y) / view.height : 0;
  return {u * size.x, v * size.y, point.z - transform().position().z};
}

// OnDetach clears cameras_, so a camera that was detached properly has nothing left to undo here.
Camera::~Camera() {
  if (!cameras_) return;
  std::erase(cameras_->cameras_, this);
  cameras_->Forget();
}

void Camera::OnAttach() {
  cameras_ = &world().cameras();
  cameras_->cameras_.push_back(this);
  cameras_->Forget();
}

void Camera::OnDetach() {
  if (!cameras_) return;
  std::erase(cameras_->cameras_, this);
  cameras_->Forget();
  cameras_ = nullptr;
}

// With several candidates the one attached first wins; depth plays no part. Finding none is
// remembered too, which is why mainKnown_ is kept apart from a null main_.
Camera* Cameras::main() const {
  // Whether a camera is enabled, active and tagged only changes with the hierarchy's version.
  if (mainKnown_ && mainVersion_ == world_.hierarchyVersion()) return main_;
  main_ = nullptr;
  for (auto* c : cameras_)
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) {
      main_ = c;
      break;
    }
  mainVersion_ = world_.hierarchyVersion();
  mainKnown_ = true;
  return main_;
}

void RegisterCameraTypes(Registry& registry) {
  registry.Add<Camera>("Camera")
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth);
}

}  // namespace engine
