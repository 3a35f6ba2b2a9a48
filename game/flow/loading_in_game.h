// The loading scene's component: restores game time, then opens the scene named in
// `sceneToBeLoad` 3.1 s after the loading scene starts (the home page when that scene is not
// in the build list). Every hand-over between baking scenes writes its target here and loads
// "LoadingInGame".
#pragma once

#include <string>

#include "game/state/run.h"
#include "platform/engine/object.h"

namespace game {

class LoadingInGame : public engine::Component {
 public:
  // The scene the loading scene opens next, kept by the run (run.h). Never cleared: a
  // loading scene entered without a new target opens the last one again ("Selection" the
  // first time).
  static std::string& sceneToBeLoad(engine::World& world);
  static constexpr const char* kInitialTarget = Run::kFirstTarget;
  static constexpr const char* kSceneName = Run::kLoadingScene;
  static constexpr float kDelay = 3.1f;
  // Opened instead of a target that is not in the build list.
  static constexpr const char* kFallbackScene = "HomePage";

  void OnEnable() override;
  void Start() override;
  void loadTheScene();
};

}  // namespace game
