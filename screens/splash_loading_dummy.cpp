// The start-up loading bar and its single hand-over to the home page.
#include "screens/splash_loading_dummy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/flow/game_manager.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace screens {

void SplashLoadingDummy::OnPolicyAccepted() {
  StartRoutine(LoadNextLevel(), "LoadNextLevel");
  if (auto* manager = engine::InstanceIn(game::GameManager::Instance, world())) {
    appOpenTicket_ =
        manager->OnAppOpenComplete.Subscribe([self = engine::Ref<SplashLoadingDummy>(this)] {
          if (auto* loader = self.get()) loader->HandleAppOpenComplete();
        });
  } else {
    world().log().Warning(
        "SplashLoadingDummy: no game manager; only the full bar opens the home page");
  }
}

engine::Routine SplashLoadingDummy::LoadNextLevel() {
  const float duration = Duration();
  float progress = 0;
  // Game time: the bar stands still while the game is paused (time scale 0).
  while (progress < 1) {
    progress += world().time().deltaTime() / duration;
    if (auto* bar = LoadingBar.get()) bar->fillAmount = std::min(progress, 1.0f);
    co_await engine::NextFrame{};
  }
  SceneLoad();
}

void SplashLoadingDummy::HandleAppOpenComplete() {
  SceneLoad();
  appOpenTicket_.Leave();
}

void SplashLoadingDummy::SceneLoad() {
  // Whichever comes first, the full bar or the app-open close, opens the home page.
  if (OnlyCalledOnce) return;
  world().scenes().LoadScene(kHomePage);
  StopRoutine("LoadNextLevel");
  OnlyCalledOnce = true;
}

float SplashLoadingDummy::Duration() {
  if (std::isfinite(LoadingDuration) && LoadingDuration > 0) return LoadingDuration;
  // A bar that never fills would keep the child on the start-up screen for good.
  world().log().Error(
      "SplashLoadingDummy: LoadingDuration must be a positive number of seconds, "
      "not " +
      std::to_string(LoadingDuration) + "; the bar fills in " +
      std::to_string(static_cast<int>(kDefaultDuration)) + " s");
  return kDefaultDuration;
}

void SplashLoadingDummy::OnDestroy() {
  appOpenTicket_.Leave();
}

}  // namespace screens
