// Orthographic cameras: size (half the view height in world units), aspect from the screen
// unless forced, position from the transform; conversion between screen pixels (origin
// bottom-left) and world points. The main camera is the first enabled camera tagged
// "MainCamera".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
class Cameras;

class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  int depth = 0;
  // Width / height the view is drawn at; 0 follows the screen (a forced one stretches it).
  float forcedAspect = 0;
  ~Camera() override;

  float aspect() const;  // forcedAspect when set, else screen width / height
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The world rectangle in view.
  Rect viewRect() const;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  friend class Cameras;
  Cameras* cameras_ = nullptr;  // set while registered; the destructor leaves if detach never came
};

class Cameras {
 public:
  explicit Cameras(World& world) : world_(world) {}
  // Remembered until the cameras or the hierarchy change (World::hierarchyVersion).
  Camera* main() const;
  const std::vector<Camera*>& all() const { return cameras_; }

 private:
  friend class Camera;
  void Forget() { mainKnown_ = false; }

  World& world_;
  std::vector<Camera*> cameras_;
  mutable Camera* main_ = nullptr;
  mutable std::uint64_t mainVersion_ = 0;
  mutable bool mainKnown_ = false;
};

void RegisterCameraTypes(Registry& registry);

}  // namespace engine
