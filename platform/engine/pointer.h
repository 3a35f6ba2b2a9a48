// Pointer routing (frame step 5): finger 0, the mouse, presses the interactable UI element
// under it first; otherwise the collider under it nearest the camera, which then gets
// OnMouseDrag every frame while the finger stays down and OnMouseUp when it lifts,
// wherever that is. A UI button clicks when the finger lifts over the same button.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
class Graphic;
class Button;

class PointerRouter {
 public:
  explicit PointerRouter(World& world) : world_(world) {}

  // Frame step 5.
  void Route();

  // A press of finger 0 is in progress (on the UI, on an object, or on nothing).
  bool pressing() const { return pressing_; }
  // The object whose collider took the press, while it is held and the object lives and is
  // active; nullptr otherwise.
  GameObject* pressedObject() const;
  // The UI graphic that took the press and the button it went to (nullptr when none, or
  // when the press is not on the UI).
  Graphic* pressedGraphic() const;
  Button* pressedButton() const;
  // Whether a raycast-target UI graphic is under the pointer now.
  bool IsPointerOverUi() const;

 private:
  void Press(Vector2 screen);
  void Release(Vector2 screen, bool canceled);
  void Clear();

  World& world_;
  bool pressing_ = false;
  Ref<GameObject> object_;
  Ref<Graphic> graphic_;
  Ref<Button> button_;
};

// Pointer routing has no components of its own; kept so every service registers the same way.
void RegisterPointerTypes(Registry& registry);

}  // namespace engine
