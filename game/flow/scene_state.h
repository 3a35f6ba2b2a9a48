// The baking scenes' cross-scene state: static fields that carry the run's picks and
// progress from one scene to the next. They live here, on the flow's floor, because the
// flow's buttons read and reset some of them; the drop steps and the scene controllers on
// the floors above reach them under their own class names.
#pragma once

#include <array>

namespace engine {
struct Sprite;
}

namespace game {

class Scene1 {
 public:
  static inline int cake_value = 0;  // which of five cakes the run makes
  static inline int char_value = 0;  // which of two customers it is for
};

class Scene6 {
 public:
  static inline std::array<const engine::Sprite*, 4> moveobj{};  // the finished cake's layers
  static inline int value = 0;                                   // current decoration machine
  static inline int count = 0;                                   // decoration stage reached
};

class Scene7 {
 public:
  static inline int count = 0;  // packing stage reached
  static inline int value = 0;  // current box choice
};

class scrollPanel {
 public:
  static inline std::array<const engine::Sprite*, 3> moveobj{};  // chosen packing sprites
  static inline int count = 0;                                   // packing choices made
};

class s4btn {
 public:
  static inline int value = 0;  // last fruit chosen
};

// The current scene's step counter, read and written as `TriggerScript::val`: the drop steps
// raise it; next buttons, hand-overs and the loading overlay put it back to 0.
class TriggerScriptState {
 public:
  static inline int val = 0;
};

// Back to the values the program starts with.
inline void ResetSceneControllerState() {
  Scene1::cake_value = 0;
  Scene1::char_value = 0;
  Scene6::moveobj = {};
  Scene6::value = 0;
  Scene6::count = 0;
  Scene7::count = 0;
  Scene7::value = 0;
  scrollPanel::moveobj = {};
  scrollPanel::count = 0;
  s4btn::value = 0;
}

}  // namespace game
