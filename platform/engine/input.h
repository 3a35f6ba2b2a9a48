// Input: touches with phases, the mouse as finger 0 and the back key, sampled once a frame
// (frame step 2) from the backend's raw state. Everything game code reads about fingers and
// keys during a frame comes from that one sample, so every reader sees the same frame.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class World;
class Registry;
struct RawInput;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 deltaPosition;  // since the previous frame; zero when the touch began or ended
  TouchPhase phase = TouchPhase::Began;
};

// The phone's back key is Escape (the window backend maps Escape and Backspace to it).
enum class KeyCode { Escape };

class Input {
 public:
  explicit Input(World& world);

  // Frame step 2. A finger seen for the first time begins; one still down moved or stayed;
  // one that was down in the previous sample and is gone now appears once more, Ended, at
  // its last position.
  void Sample(const RawInput& raw);

  // Touches in the order they began (ended ones keep their place for their last frame).
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // The i-th touch; an index out of range gives a default (ended) touch, never a crash.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  // The touch of this finger this frame, or nullptr.
  const Touch* FindTouch(int fingerId) const;

  // The mouse is finger 0; only button 0 exists.
  bool GetMouseButtonDown(int button) const;  // pressed this frame
  bool GetMouseButton(int button) const;      // held
  bool GetMouseButtonUp(int button) const;    // released this frame
  // Finger 0 while it is down (and in its release frame), else where the pointer is.
  Vector3 mousePosition() const;

  bool GetKeyDown(KeyCode key) const;  // went down this frame
  bool GetKey(KeyCode key) const;      // held
  bool GetKeyUp(KeyCode key) const;    // released this frame

 private:
  bool KeyNow(KeyCode key) const;
  bool KeyBefore(KeyCode key) const;

  std::vector<Touch> touches_;
  std::vector<Touch> previous_;  // reused between samples, so sampling does not allocate
  Vector2 pointer_;
  bool backDown_ = false;
  bool backDownBefore_ = false;
};

// Input has no components of its own; kept so every service registers the same way.
void RegisterInputTypes(Registry& registry);

}  // namespace engine
