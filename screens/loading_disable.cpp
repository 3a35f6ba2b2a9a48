// The loading screen's interstitial break and MREC.
#include "screens/loading_disable.h"

#include <string>

#include "game/flow/game_manager.h"
#include "game/state/run.h"
#include "keys/prefs_keys.h"
#include "monetization/ads/ads_manager.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace screens {

// Each time the screen is enabled it raises the stored flag, zeroes the run's step count, shows
// the first panel and asks for an interstitial, then queues the MREC as a delayed call by name.
// Disabling cancels that call, hides the MREC through both the ads manager and the game manager,
// and clears the flag. A missing panel or manager skips its own step and the rest still runs.
engine::Ref<LoadingDisable> LoadingDisable::instance;

void LoadingDisable::Awake() {
  instance = engine::Ref<LoadingDisable>(this);
}

void LoadingDisable::CheckSetup(std::vector<std::string>& problems) const {
  if (Panels.empty())
    problems.push_back("Panels is empty: the loading screen would show no panel");
  else if (!Panels.front().live())
    problems.push_back("Panels entry 0 is not set: the loading screen would show no panel");
}

void LoadingDisable::OnEnable() {
  world().prefs().SetInt(keys::kLoadingEnabled, 1);
  game::Run::Of(world()).steps = 0;  // `TriggerScript::val`
  CallLoading();
  ShowBigBannerOnloadingScreen();
}

void LoadingDisable::CallLoading() {
  if (Panels.empty()) {
    Cache.Reset();
    world().log().Error("LoadingDisable on \"" + gameObject().name() +
                        "\": Panels is empty; no panel to show");
    return;
  }
  // Assigned before the test, so an unset first entry replaces the earlier panel here instead of
  // leaving it behind.
  Cache = Panels.front();
  if (auto* panel = Cache.get())
    panel->SetActive(true);
  else
    world().log().Error("LoadingDisable on \"" + gameObject().name() +
                        "\": the first entry of Panels is not set");
}

void LoadingDisable::ShowBigBannerOnloadingScreen() {
  if (auto* manager = engine::InstanceIn(game::GameManager::Instance, world()))
    manager->ShowInterStatialAds(1, world().scenes().activeScene().name + "_inter", nullptr, 0);
  else
    world().log().Warning("LoadingDisable: no game manager; no interstitial break");
  // Queued with or without a game manager. The string must match both the registered op name and
  // the one passed to CancelInvoke.
  Invoke("ShowMrec", kMrecDelay);
}

void LoadingDisable::ShowMrec() {
  if (auto* ads = monetization::AdsManager::Instance.get()) ads->ShowMREC();
}

void LoadingDisable::OnDisable() {
  // Hidden within half a second of showing: the pending MREC must not appear over the game.
  CancelInvoke("ShowMrec");
  // CancelInvoke stops only a call still waiting; an MREC already up has to be hidden here.
  if (auto* ads = monetization::AdsManager::Instance.get()) ads->HideMREC();
  if (auto* manager = engine::InstanceIn(game::GameManager::Instance, world())) manager->HideMrec();
  world().prefs().SetInt(keys::kLoadingEnabled, 0);
}

}  // namespace screens
