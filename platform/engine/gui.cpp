// The immediate-mode GUI's buttons.
#include "platform/engine/gui.h"

#include "platform/engine/input.h"
#include "platform/engine/world.h"

namespace engine {

bool ImmediateGui::Button(Rect rect, std::string_view label, Color color) {
  buttons_.push_back(DrawnButton{rect, std::string(label), color});
  const Touch* touch = world_.input().FindTouch(0);
  if (!touch) return false;
  // Input has its origin at the bottom-left, the GUI at the top-left.
  const Vector2 at{touch->position.x, world_.backend().ScreenSize().y - touch->position.y};
  const bool inside = rect.Contains(at);
  const Control control{rect, std::string(label)};
  if (touch->phase == TouchPhase::Began) {
    if (inside) pressed_ = control;
    return false;
  }
  if (touch->phase == TouchPhase::Ended && pressed_ == control) {
    pressed_.reset();
    return inside;
  }
  return false;
}

void ImmediateGui::BeginPass() {
  if (!buttons_.empty()) buttons_.clear();
}

void ImmediateGui::EndPass() {
  // A press ends with its finger, whether or not a button saw the release.
  if (!pressed_) return;
  const Touch* touch = world_.input().FindTouch(0);
  if (!touch || touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled)
    pressed_.reset();
}

}  // namespace engine
