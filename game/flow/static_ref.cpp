// The back key, the exit panel and the video-offer panels.
#include "game/flow/static_ref.h"

#include <string>

#include "game/flow/game_events.h"
#include "game/flow/game_manager.h"
#include "game/flow/loading_in_game.h"
#include "game/flow/rewarded_video_ad_caller.h"
#include "platform/engine/input.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace game {

// Turns a released back key into an open exit panel with game time stopped, and opens and closes
// the panels around a video offer. Opening the exit panel sets the pop-up flag, the sound and the
// time scale together; CloseExitPanal and GameQuit put the three back. The offer panels leave time
// alone but work on the object kept by RewardedVideoAdCaller::obj_get, which is hidden while the
// confirmation is open and shown again afterwards. Start makes the latest instance to start the
// shared one.
engine::Ref<StaticRef> StaticRef::instnace;

namespace {

void SoundOfOn(engine::World& world, bool off) {
  if (auto* events = engine::InstanceIn(GameEvents::Instance, world)) events->SoundOfOn(off);
}

void ShowHidden(engine::World& world, bool shown) {
  if (auto* hidden = RewardedVideoAdCaller::obj_get(world).get()) hidden->SetActive(shown);
}

}  // namespace

void StaticRef::Start() {
  instnace = engine::Ref<StaticRef>(this);
}

void StaticRef::Update() {
  if (!world().input().GetKeyUp(engine::KeyCode::Escape)) return;
  // The back key does nothing while the loading scene is active, so a load is not paused from
  // here.
  if (world().scenes().activeScene().name == LoadingInGame::kSceneName) return;
  for (const auto* panel : world().FindObjectsOfType<BackKeyPanel>())
    if (panel->TakesBackKey()) return;
  // Without a panel to close there would be no way back from the pause.
  if (!ExitPanal) {
    world().log().Warning(std::string("StaticRef on '") + gameObject().name() +
                          "': no ExitPanal to show; the back key does nothing");
    return;
  }
  // Pressing back again while the panel is open does the same again.
  GameManager::IsPopUpOn(world()) = true;
  SoundOfOn(world(), true);
  Show(ExitPanal, "ExitPanal", true);
  // Time stays at 0 until CloseExitPanal or GameQuit sets it to 1, so the panel's buttons have to
  // lead to one of them.
  world().time().SetTimeScale(0);
}

void StaticRef::CheckSetup(std::vector<std::string>& problems) const {
  if (!ExitPanal)
    problems.push_back("\"ExitPanal\" is empty: the back key has no exit panel to open");
}

void StaticRef::CloseExitPanal() {
  world().time().SetTimeScale(1);
  SoundOfOn(world(), false);
  GameManager::IsPopUpOn(world()) = false;
  // Listeners run with time, sound and the pop-up flag already restored, but with the panel not
  // yet hidden.
  ExitPanalClosed.Raise();
  Show(ExitPanal, "ExitPanal", false);
}

// Undoes the pause before quitting, but raises no ExitPanalClosed and leaves the panel showing,
// since the game does not go on.
void StaticRef::GameQuit() {
  world().time().SetTimeScale(1);
  SoundOfOn(world(), false);
  GameManager::IsPopUpOn(world()) = false;
  world().Quit();
}

void StaticRef::ShowConformationVideo() {
  ShowHidden(world(), false);
  world().log().Info("i m in video0");
  Show(VideoConformiation, "VideoConformiation", true);
}

void StaticRef::WatchVideoSure() {
  ShowHidden(world(), true);
  world().log().Info("i m in video2");
  Show(VideoConformiation, "VideoConformiation", false);
}

void StaticRef::ShowNoVideo() {
  Show(NoVideo, "NoVideo", true);
}

void StaticRef::ShowNoInternet() {
  world().log().Info("i m in video5");
  Show(NoInternet, "NoInternet", true);
}

// Closes all three offer panels without asking which is open, so one close action serves them all.
void StaticRef::ClosedGameObj() {
  ShowHidden(world(), true);
  world().log().Info("i m in video1");
  Show(NoVideo, "NoVideo", false);
  Show(NoInternet, "NoInternet", false);
  Show(VideoConformiation, "VideoConformiation", false);
}

void StaticRef::Show(const engine::Ref<engine::GameObject>& panel, const char* field, bool shown) {
  if (auto* p = panel.get()) {
    p->SetActive(shown);
  } else if (shown) {
    // Hiding a panel the scene does not have is harmless; showing one is a setup mistake.
    world().log().Warning(std::string("StaticRef on '") + gameObject().name() + "': no " + field +
                          " to show");
  }
}

}  // namespace game
