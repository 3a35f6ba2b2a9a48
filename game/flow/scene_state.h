// The cross-scene state that the flow's floor itself reads or resets: the step counter of the
// current scene and the decoration scene's stage, which its back button reads. The baking
// scenes' controllers on the floor above reach them under their own class names
// (`TriggerScript::val`, `Scene6::count`) and keep the rest of the run's picks themselves.
#pragma once

namespace game {

// The decoration stage reached (`Scene6::count`): 0 shape, 1 decoration, 2 cream, 3 done.
class Scene6State {
 public:
  static inline int count = 0;
};

// The current scene's step counter, read and written as `TriggerScript::val`: the drop steps
// raise it; next buttons, hand-overs and the loading overlay put it back to 0.
class TriggerScriptState {
 public:
  static inline int val = 0;
};

// Back to the values the program starts with.
inline void ResetSceneControllerState() {
  Scene6State::count = 0;
  TriggerScriptState::val = 0;
}

}  // namespace game
