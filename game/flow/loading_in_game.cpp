// The loading scene between baking scenes.
#include "game/flow/loading_in_game.h"

#include "game/flow/static_ref.h"
#include "game/state/run.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace game {

std::string& LoadingInGame::sceneToBeLoad(engine::World& world) {
  return Run::Of(world).sceneToBeLoad;
}

void LoadingInGame::OnEnable() {
  // The exit panel may have paused game time on the way here; the wait below runs on it.
  world().time().SetTimeScale(1);
  if (auto* back = engine::InstanceIn(StaticRef::instnace, world()))
    if (auto* panel = back->ExitPanal.get()) panel->SetActive(false);
}

void LoadingInGame::Start() {
  Invoke("loadTheScene", kDelay);
}

void LoadingInGame::loadTheScene() {
  auto& scenes = world().scenes();
  const std::string& target = sceneToBeLoad(world());
  if (scenes.BuildIndexOf(target) >= 0) {
    scenes.LoadScene(target);
    return;
  }
  // A target missing from the build list would keep the player on "Loading..." for good.
  world().log().Error("LoadingInGame: scene '" + target + "' is not in the build list; opening " +
                      kFallbackScene + " instead");
  scenes.LoadScene(kFallbackScene);
}

}  // namespace game
