// The title screen with its tap-to-continue prompt.
#include "game/flow/splash.h"

#include "keys/prefs_keys.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace game {

void Splash::Start() {
  world().prefs().SetInt(keys::kPersonalizedAds, 1);
  world().prefs().SetInt(keys::kAdmobInitializationCounter, 0);
  world().SetScreenNeverSleeps(true);
}

void Splash::CheckSetup(std::vector<std::string>& problems) const {
  if (Scene_name.empty()) problems.push_back("Scene_name is empty: the title would open no scene");
}

void Splash::SceneTargets(std::vector<std::string>& scenes) const {
  if (!Scene_name.empty()) scenes.push_back(Scene_name);
}

void Splash::splash_anime() {
  world().log().Info(gameObject().name());
  world().scenes().LoadScene(Scene_name);
}

void Splash::Enabling_TapToContinue() {
  if (auto* prompt = TapToContinue_Obj.get()) prompt->SetActive(true);
  if (auto* bar = Bar_Obj_01.get()) bar->SetActive(false);
  if (auto* bar = Bar_Obj_02.get()) bar->SetActive(false);
  Invoke("TapToContinue_Func", kTapTimeout);
}

void Splash::TapToContinue_Func() {
  world().log().Info(gameObject().name());
  // A tap continues at once; the timeout must not load the scene a second time.
  CancelInvoke("TapToContinue_Func");
  world().scenes().LoadScene(Scene_name);
}

}  // namespace game
