// The loading scene between baking scenes.
#include "game/flow/loading_in_game.h"

#include "game/flow/static_ref.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace game {

std::string LoadingInGame::sceneToBeLoad = LoadingInGame::kInitialTarget;

void LoadingInGame::OnEnable() {
  // The exit panel may have paused game time on the way here; the wait below runs on it.
  world().time().SetTimeScale(1);
  if (auto* back = StaticRef::instnace.get())
    if (auto* panel = back->ExitPanal.get()) panel->SetActive(false);
}

void LoadingInGame::Start() {
  Invoke("loadTheScene", kDelay);
}

void LoadingInGame::loadTheScene() {
  auto& scenes = world().scenes();
  if (scenes.BuildIndexOf(sceneToBeLoad) >= 0) {
    scenes.LoadScene(sceneToBeLoad);
    return;
  }
  // A target missing from the build list would keep the player on "Loading..." for good.
  world().log().Error("LoadingInGame: scene '" + sceneToBeLoad +
                      "' is not in the build list; opening " + kFallbackScene + " instead");
  scenes.LoadScene(kFallbackScene);
}

}  // namespace game
