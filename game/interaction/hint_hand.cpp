// The next step's pointing hand.
#include "game/interaction/hint_hand.h"

#include <algorithm>

#include "game/state/game_manager_state.h"
#include "platform/engine/backend.h"
#include "platform/engine/camera.h"
#include "platform/engine/physics.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

// Each LateUpdate picks the first usable target, waits until it has stayed the choice for the
// delay, then turns its place into a canvas position for the hand. Usable judges a target by its
// button, or by its colliders when it has none, and ScreenPoint gives a screen position for UI and
// world objects alike. waitingFor_ and waited_ hold the candidate and its time, pointing_ the
// target shown, so the hand can stay on one target while another waits its turn.
bool HintHand::Usable(const engine::GameObject& target) {
  if (!target.alive() || !target.activeInHierarchy()) return false;
  // A button alone decides: when it is disabled, an enabled collider on the same object does not
  // make the target usable.
  if (const auto* button = target.GetComponent<engine::Button>())
    return button->enabled() && button->interactable;
  bool hasCollider = false;
  for (const auto& component : target.components())
    if (const auto* collider = dynamic_cast<const engine::Collider*>(component.get())) {
      if (collider->enabled()) return true;
      hasCollider = true;
    }
  // Without a collider, being active is enough; with colliders, at least one must be enabled.
  return !hasCollider;
}

void HintHand::Start() {
  // Placed from the canvas's bottom-left corner, in canvas units.
  if (auto* rect = GetComponent<engine::RectTransform>()) {
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0.5f, 0.5f};
  }
  Show(false);
}

bool HintHand::ScreenPoint(const engine::GameObject& target, engine::Vector2& out) const {
  engine::World& w = world();
  if (target.GetComponent<engine::RectTransform>() && w.ui().CanvasOf(target)) {
    out = w.ui().ScreenRectOf(target).center();
    return true;
  }
  const engine::Camera* camera = w.mainCamera();
  if (!camera) return false;
  engine::Vector3 at = target.transform().position();
  for (const auto& component : target.components())
    if (const auto* collider = dynamic_cast<const engine::Collider*>(component.get())) {
      // The first collider, enabled or not, gives x and y; z stays the object's own.
      const engine::Vector2 c = collider->worldBounds().center();
      at = {c.x, c.y, at.z};
      break;
    }
  const engine::Vector3 s = camera->WorldToScreenPoint(at);
  out = {s.x, s.y};
  return true;
}

void HintHand::Show(bool shown) {
  if (auto* picture = hand.get(); picture && picture->activeSelf() != shown)
    picture->SetActive(shown);
}

void HintHand::LateUpdate() {
  engine::World& w = world();
  engine::GameObject* next = nullptr;
  if (!GameManagerState::IsPopUpOn(w))
    for (const auto& target : targets)
      if (auto* t = target.get(); t && Usable(*t)) {
        next = t;
        break;
      }
  // Losing every candidate also counts as a change, so a panel that opens and closes makes the
  // delay start again.
  if (next != waitingFor_.get()) {
    waitingFor_ = next;
    waited_ = 0;
  } else {
    waited_ += w.time().deltaTime();
  }
  // The hand goes to a target once it has been usable for the delay, and leaves one that can
  // no longer be used at once.
  if (!next)
    pointing_ = {};
  else if (next != pointing_.get() && waited_ >= delay)
    pointing_ = next;
  else if (pointing_ && !Usable(*pointing_))
    pointing_ = {};
  // pointing_ may still be an older target here, while a more urgent one waits out its delay.
  engine::Vector2 screen;
  auto* target = pointing_.get();
  if (!target || !ScreenPoint(*target, screen)) {
    Show(false);
    return;
  }
  const engine::Canvas* canvas = w.ui().CanvasOf(gameObject());
  const float scale = canvas ? canvas->scaleFactor() : 1;
  if (auto* rect = GetComponent<engine::RectTransform>()) {
    // Dividing by the scale turns pixels into canvas units: x 600 at scale 2 with offset 34 gives
    // 334.
    engine::Vector2 at{screen.x / scale + offset.x, screen.y / scale + offset.y};
    // The whole hand, its tap included, stays on the screen and above the banner's strip: by
    // a target low on the screen it rises over the target's lower half instead.
    const auto& settings = w.resources().settings();
    const engine::Vector2 size = w.backend().ScreenSize();
    // The strip goes from settings units to pixels to canvas units: 100 of a height of 1000, on a
    // 2000 pixel screen at scale 2, gives 100.
    const float strip = settings.screenSize.y > 0
                            ? settings.bannerStrip * size.y / settings.screenSize.y / scale
                            : 0;
    const engine::Vector2 half = rect->sizeDelta * 0.5f;
    at.y = std::max(at.y, strip + half.y + kTapDip);
    // std::clamp needs its upper bound not below the lower one; the inner max keeps that true when
    // the hand is wider than the screen.
    at.x = std::clamp(at.x, half.x, std::max(half.x, size.x / scale - half.x));
    rect->anchoredPosition = at;
  }
  Show(true);
}

void HintHand::CheckSetup(std::vector<std::string>& problems) const {
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (!targets[i]) problems.push_back("targets entry " + std::to_string(i) + " is empty");
  if (!hand) problems.push_back("hand is not set: nothing would show");
  if (!GetComponent<engine::RectTransform>())
    problems.push_back("its object has no RectTransform: the hand lives on a canvas");
  if (delay < 0) problems.push_back("delay is negative");
}

void RegisterHintHand(engine::Registry& registry) {
  registry.Add<HintHand>("HintHand")
      .Field("targets", &HintHand::targets)
      .Field("hand", &HintHand::hand)
      .Field("offset", &HintHand::offset)
      .Field("delay", &HintHand::delay);
}

}  // namespace game
