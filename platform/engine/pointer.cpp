// Press, drag and release of finger 0 on UI elements and colliders.
#include "platform/engine/pointer.h"

#include "platform/engine/camera.h"
#include "platform/engine/input.h"
#include "platform/engine/physics.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace engine {

GameObject* PointerRouter::pressedObject() const {
  GameObject* o = object_.get();
  return o && o->activeInHierarchy() ? o : nullptr;
}

Graphic* PointerRouter::pressedGraphic() const {
  return graphic_.get();
}
Button* PointerRouter::pressedButton() const {
  return button_.get();
}

bool PointerRouter::IsPointerOverUi() const {
  return world_.ui().HitTest(world_.input().mousePosition().xy()) != nullptr;
}

void PointerRouter::Clear() {
  pressing_ = false;
  object_.Reset();
  graphic_.Reset();
  button_.Reset();
}

void PointerRouter::Route() {
  const Touch* t = world_.input().FindTouch(0);
  if (!t) {
    // Input always reports a lift for one frame; a press without a finger is stale.
    if (pressing_) Clear();
    return;
  }
  switch (t->phase) {
    case TouchPhase::Began:
      if (pressing_) Release(t->position, true);
      Press(t->position);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (!object_) break;
      if (!object_->activeInHierarchy()) {
        // Deactivated while held: it gets nothing more, even if it comes back.
        object_.Reset();
        break;
      }
      SendToEnabledComponents(*object_, world_.log(), "OnMouseDrag",
                              [](Component& c) { c.OnMouseDrag(); });
      break;
    case TouchPhase::Ended:
      Release(t->position, false);
      break;
    case TouchPhase::Canceled:
      Release(t->position, true);
      break;
  }
}

void PointerRouter::Press(Vector2 screen) {
  Clear();
  pressing_ = true;
  Ui& ui = world_.ui();
  if (Graphic* hit = ui.HitTest(screen)) {
    graphic_ = Ref<Graphic>(hit);
    button_ = Ref<Button>(ui.ButtonFor(*hit));
    return;
  }
  Camera* camera = world_.mainCamera();
  if (!camera) return;
  const Vector3 point = camera->ScreenToWorldPoint(Vector3(screen));
  Collider* collider = world_.physics().PickAt(point.xy());
  if (!collider) return;
  object_ = Ref<GameObject>(&collider->gameObject());
  SendToEnabledComponents(*object_, world_.log(), "OnMouseDown",
                          [](Component& c) { c.OnMouseDown(); });
}

void PointerRouter::Release(Vector2 screen, bool canceled) {
  // Take the state first: a callback may start a new press path (a scene load, a destroy).
  const Ref<GameObject> object = object_;
  const Ref<Button> button = button_;
  Clear();
  if (object && object->activeInHierarchy())
    SendToEnabledComponents(*object, world_.log(), "OnMouseUp",
                            [](Component& c) { c.OnMouseUp(); });
  if (canceled || !button) return;
  // A click needs the finger to lift over the same button, while it still takes clicks.
  Ui& ui = world_.ui();
  Graphic* over = ui.HitTest(screen);
  if (over && ui.ButtonFor(*over) == button.get()) button->Click();
}

void RegisterPointerTypes(Registry&) {}

}  // namespace engine
