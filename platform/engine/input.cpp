// Touch phases from successive raw samples, the mouse as finger 0, and the back key.
#include "platform/engine/input.h"

#include <algorithm>
#include <utility>

#include "platform/engine/backend.h"

namespace engine {

namespace {
// Each sample is compared with the one before it to give every finger a phase, and the queries
// only read that stored result, so their answers hold still until the next Sample. Mouse buttons
// are answered from finger 0's touch, while the back key has its own pair of flags for now and
// before. Sample must run once a frame: a second run with the same raw state would turn Began into
// Stationary.
constexpr std::size_t kReservedTouches = 16;

bool IsDown(TouchPhase phase) {
  return phase == TouchPhase::Began || phase == TouchPhase::Moved ||
         phase == TouchPhase::Stationary;
}
}  // namespace

Input::Input(World&) {
  touches_.reserve(kReservedTouches);
  previous_.reserve(kReservedTouches);
}

void Input::Sample(const RawInput& raw) {
  // Last frame's touches must move to previous_ before the clear, or there would be nothing to
  // compare with.
  std::swap(touches_, previous_);
  touches_.clear();
  auto findRaw = [&raw](int id) -> const RawFinger* {
    for (const auto& f : raw.fingers)
      if (f.id == id) return &f;
    return nullptr;
  };
  // Fingers that were down keep their order; a finger that ended last frame is gone now.
  for (const Touch& before : previous_) {
    // Finger 0 at (10, 10) and then (13, 10) is Moved with delta (3, 0); once gone it is Ended at
    // (13, 10), and the sample after drops it here, so the same id coming down again begins
    // afresh.
    if (!IsDown(before.phase)) continue;
    Touch t = before;
    if (const RawFinger* f = findRaw(before.fingerId)) {
      t.deltaPosition = f->position - before.position;
      t.position = f->position;
      t.phase = t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    } else {
      t.deltaPosition = {};
      t.phase = TouchPhase::Ended;
    }
    touches_.push_back(t);
  }
  // New fingers, in the backend's order; a repeated id in one sample counts once.
  for (const auto& f : raw.fingers) {
    const bool known = std::any_of(touches_.begin(), touches_.end(),
                                   [&f](const Touch& t) { return t.fingerId == f.id; });
    if (!known) touches_.push_back(Touch{f.id, f.position, {}, TouchPhase::Began});
  }
  pointer_ = raw.pointer;
  // The old state is saved before it is overwritten; otherwise now and before would be equal and
  // no press or release would show.
  backDownBefore_ = backDown_;
  backDown_ = raw.backDown;
}

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) return Touch{0, {}, {}, TouchPhase::Ended};
  return touches_[static_cast<std::size_t>(index)];
}

// The pointer leads into touches_, so it must not be kept past the next Sample.
const Touch* Input::FindTouch(int fingerId) const {
  for (const auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool Input::GetMouseButtonDown(int button) const {
  const Touch* t = button == 0 ? FindTouch(0) : nullptr;
  return t && t->phase == TouchPhase::Began;
}

bool Input::GetMouseButton(int button) const {
  const Touch* t = button == 0 ? FindTouch(0) : nullptr;
  return t && IsDown(t->phase);
}

bool Input::GetMouseButtonUp(int button) const {
  const Touch* t = button == 0 ? FindTouch(0) : nullptr;
  return t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
}

Vector3 Input::mousePosition() const {
  const Touch* t = FindTouch(0);
  return Vector3(t ? t->position : pointer_);
}

bool Input::KeyNow(KeyCode key) const {
  return key == KeyCode::Escape && backDown_;
}
bool Input::KeyBefore(KeyCode key) const {
  return key == KeyCode::Escape && backDownBefore_;
}
bool Input::GetKeyDown(KeyCode key) const {
  return KeyNow(key) && !KeyBefore(key);
}
bool Input::GetKey(KeyCode key) const {
  return KeyNow(key);
}
bool Input::GetKeyUp(KeyCode key) const {
  return !KeyNow(key) && KeyBefore(key);
}

void RegisterInputTypes(Registry&) {}

}  // namespace engine
