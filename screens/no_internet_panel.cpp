// The no-internet popup: pausing the game under it and the retry button.
#include "screens/no_internet_panel.h"

#include <exception>
#include <string>

#include "monetization/ads/ads_manager.h"
#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/internet_panel_manager.h"
#include "monetization/base/ad_constants.h"
#include "monetization/base/mobile_toast.h"
#include "platform/engine/audio.h"
#include "platform/engine/world.h"
#include "platform/services/device.h"
#include "platform/services/os_bridge.h"
#include "screens/grown_ups_gate.h"

namespace screens {

namespace {

// Holds the game still for as long as the popup exists: Start pauses time and audio, hides the
// banners and reports a Show event, and OnDestroy releases them in the same order and reports
// Hide. Retry with a connection asks the internet panel manager to close the popup. Without one,
// English gets a toast, while other languages go through the grown-ups' gate to the Wi-Fi picker,
// with the same toast if the picker does not open.
constexpr const char* kNoInternetToast = "No Internet Connection!";
constexpr const char* kWifiPurpose = "Wi-Fi settings";

// May return null, so callers test the result. The step word finishes the warning: "hidden" gives
// "banners not hidden".
monetization::AdsManager* LiveAdsManager(engine::World& world, const char* step) {
  monetization::AdsManager* ads = monetization::AdsManager::Instance.get();
  if (!ads)
    world.log().Warning(std::string("NoInternetPanel: no ads manager; banners not ") + step);
  return ads;
}

}  // namespace

void NoInternetPanel::Start() {
  PauseBackground(true);
  if (auto* ads = LiveAdsManager(world(), "hidden")) ads->HideAllBanners();
  monetization::AnalyticsManager::ReportCustomEvent(world(), monetization::AnalyticsType::Extras,
                                                    {"Monetization", "InternetPopup", "Show"});
}

void NoInternetPanel::OnDestroy() {
  PauseBackground(false);
  if (auto* ads = LiveAdsManager(world(), "resumed")) ads->ResumeAllBanners();
  monetization::AnalyticsManager::ReportCustomEvent(world(), monetization::AnalyticsType::Extras,
                                                    {"Monetization", "InternetPopup", "Hide"});
}

// Each flag is tested on pausing and on resuming, so an effect switched off is neither applied nor
// reset. Keep the flags unchanged while the popup is up: clearing PauseTimeScale in between would
// leave the time scale at 0.
void NoInternetPanel::PauseBackground(bool value) {
  // Closing always leaves the game at normal speed, whatever the scale was before.
  if (PauseTimeScale) world().time().SetTimeScale(value ? 0.0f : 1.0f);
  if (MuteAudioListner) world().audio().SetPaused(value);
}

void NoInternetPanel::Panel_RetryBtn() {
  if (!monetization::AdConstants::InternetAvailable(world())) {
    ShowToast();
    return;
  }
  monetization::AdsManager* ads = monetization::AdsManager::Instance.get();
  // Null stands for either a missing ads manager or one whose InternetPanel is not set; both end
  // in the same warning.
  monetization::InternetPanelManager* manager = ads ? ads->InternetPanel.get() : nullptr;
  if (!manager) {
    world().log().Warning("NoInternetPanel: no ads manager with an internet panel to close it");
    return;
  }
  manager->Hide(true);
}

void NoInternetPanel::ShowToast() {
  const auto* device = world().service<services::Device>();
  if (!device)
    world().log().Warning("NoInternetPanel: no device service; language taken as English");
  // The null test comes first, so the language is read only when there is a device service.
  const bool english = !device || device->SystemLanguage() == "English";
  if (english) {
    monetization::MobileToast::Show(world(), kNoInternetToast, false);
    return;
  }
  // The Wi-Fi picker is the system's settings, out of the game: a grown-up's to open.
  GrownUpsGate::Ask(world(), kWifiPurpose, [self = engine::Ref<NoInternetPanel>(this)] {
    // The gate may answer after the popup is gone, so the callback holds a Ref and does nothing
    // once it yields null.
    auto* panel = self.get();
    if (panel != nullptr && !panel->OpenWifiSettings())
      monetization::MobileToast::Show(panel->world(), kNoInternetToast, false);
  });
}

bool NoInternetPanel::OpenWifiSettings() {
  auto* bridge = world().service<services::OsBridge>();
  if (!bridge) {
    world().log().Warning("NoInternetPanel: no OS bridge; the Wi-Fi picker cannot be opened");
    return false;
  }
  // Exceptions end here and become false, so the caller shows its toast for a picker that throws
  // just as for one that returns false.
  try {
    return bridge->OpenWifiPicker();
  } catch (const std::exception& e) {
    world().log().Warning(std::string("NoInternetPanel: the Wi-Fi picker failed: ") + e.what());
  } catch (...) {
    world().log().Warning("NoInternetPanel: the Wi-Fi picker failed");
  }
  return false;
}

}  // namespace screens
