// The connectivity watch: when the network is looked at, and the one popup it may show.
#include "monetization/ads/internet_panel_manager.h"

#include <exception>

#include "monetization/ads/ads_manager.h"
#include "monetization/ads/check_internet_over_time.h"
#include "monetization/base/ad_constants.h"
#include "platform/engine/scene.h"

namespace monetization {

// Does nothing unless the panel is in the OnUpdateLoop mode; the scene-change mode subscribes in
// OnEnable instead.
void InternetPanelManager::Initialize() {
  if (Visibility != PopupStatus::OnUpdateLoop) return;
  // One watcher per manager object, however often start-up asks.
  auto* watcher = GetComponent<CheckInternetOverTime>();
  if (!watcher) watcher = &gameObject().AddComponent<CheckInternetOverTime>();
  // The callback holds a Ref, not a bare pointer, so a report that arrives after the manager is
  // gone finds null and is dropped.
  watcher->SetCallback([self = engine::Ref<InternetPanelManager>(this)](bool status) {
    if (auto* manager = self.get()) manager->Hide(status);
  });
}

// In this mode the network is looked at only when the active scene changes, so a connection lost
// during a scene goes unnoticed until the next change.
void InternetPanelManager::OnEnable() {
  if (Visibility != PopupStatus::OnSceneChange) return;
  sceneChanged_ = world().scenes().OnActiveSceneChanged(
      [self = engine::Ref<InternetPanelManager>(this)](const engine::SceneInfo&,
                                                       const engine::SceneInfo&) {
        if (auto* manager = self.get())
          manager->Hide(AdConstants::InternetAvailable(manager->world()));
      });
}

void InternetPanelManager::OnDisable() {
  sceneChanged_.Reset();
}

void InternetPanelManager::CheckSetup(std::vector<std::string>& problems) const {
  if (const std::string problem = engine::PrefabRootProblem(world(), resourcePath, "");
      !problem.empty())
    problems.push_back("resourcePath: " + problem + ": there would be no no-internet popup");
}

// Works both ways: true removes the popup, false shows it if the remote settings allow. Repeating
// either state is harmless, as a missing panel is skipped and an existing one is kept.
void InternetPanelManager::Hide(bool internetStatus) {
  if (internetStatus) {
    if (auto* panel = Panel.get()) world().Destroy(*panel);
    Panel.Reset();
    return;
  }
  // The setting is read at each offline report, so a newly fetched value counts from the next one;
  // switching it off does not close a popup already open.
  if (Panel || !AdsManager::RemoteSettings(world()).ShowInternetPopup) return;
  try {
    // `Panel` is assigned only after this succeeds, so a failed attempt leaves it empty and the
    // next offline report tries again.
    engine::GameObject& panel = world().Instantiate(resourcePath);
    // Keeps the popup through scene loads, so it stays until a report of a working connection
    // removes it.
    world().DontDestroyOnLoad(panel);
    Panel = engine::Ref<engine::GameObject>(panel);
  } catch (const std::exception& e) {
    // The template ships with the game; without it there is simply no popup.
    world().log().Error("InternetPanelManager: no popup from \"" + resourcePath +
                        "\": " + e.what());
  }
}

}  // namespace monetization
