// The main menu's buttons.
#include "game/flow/main_menu_buttons.h"

#include "game/flow/static_ref.h"
#include "game/flow/store_links.h"
#include "keys/prefs_keys.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/services/os_bridge.h"

namespace game {

engine::Ref<MainMenuButtons> MainMenuButtons::instance;

void MainMenuButtons::Start() {
  instance = engine::Ref<MainMenuButtons>(this);
}

void MainMenuButtons::ClosePanel() {
  if (auto* panel = RateUs.get()) panel->SetActive(false);
  auto* exit = ExistPanel.get();
  if (!exit || !exit->activeSelf()) return;
  // The back key may have opened it behind this panel and paused the game: close it as its
  // No button does, so that the game goes on.
  auto* back = engine::InstanceIn(StaticRef::instnace, world());
  if (back && back->ExitPanal.get() == exit)
    back->CloseExitPanal();
  else
    exit->SetActive(false);
}

void MainMenuButtons::ExitApplication() {
  world().Quit();
}

void MainMenuButtons::CloseGDPRPanel() {
  world().prefs().SetInt(keys::kPrivacy, 1);
  if (auto* panel = GDPRPanel.get()) panel->SetActive(false);
}

void MainMenuButtons::RateUsLink() {
  world().prefs().SetInt(keys::kRateUs, 1);
  OpenAddress(StoreLinks::Of(world()).rates_us, "store page");
}

void MainMenuButtons::PrivacyPolicyLink() {
  OpenAddress(StoreLinks::Of(world()).privacy_policy, "privacy policy");
}

void MainMenuButtons::OpenAddress(const std::string& address, const char* what) {
  // The addresses come from the store-links component; before it has run they are empty.
  if (address.empty()) {
    world().log().Warning(std::string("no ") + what + " address to open");
    return;
  }
  auto* os = world().service<services::OsBridge>();
  if (!os) {
    world().log().Warning(std::string("cannot open the ") + what + ": no OS bridge");
    return;
  }
  os->OpenUrl(address);
}

void MainMenuButtons::Register(engine::Registry& registry) {
  registry.Add<MainMenuButtons>("MainMenuButtons")
      .Field("ExistPanel", &MainMenuButtons::ExistPanel)
      .Field("RateUs", &MainMenuButtons::RateUs)
      .Field("GDPRPanel", &MainMenuButtons::GDPRPanel)
      .Op("ClosePanel", &MainMenuButtons::ClosePanel)
      .Op("ExitApplication", &MainMenuButtons::ExitApplication)
      .Op("CloseGDPRPanel", &MainMenuButtons::CloseGDPRPanel)
      .Op("RateUsLink", &MainMenuButtons::RateUsLink)
      .Op("PrivacyPolicyLink", &MainMenuButtons::PrivacyPolicyLink);
}

}  // namespace game
