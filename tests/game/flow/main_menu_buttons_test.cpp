// The main menu: its panels, the data-protection notice and the links it opens with the
// operating system.
#include "game/flow/main_menu_buttons.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/flow/store_links.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "platform/services/os_bridge.h"
#include "tests/support/game_world.h"

namespace {

// Exercises the menu through a fixture that loads a scene with three visible panels, and through a
// bridge that notes addresses instead of opening them. Menu calls change panels, prefs or the quit
// request, and links travel from StoreLinks through the menu to whatever OsBridge the world holds
// at that moment. The fixture does not install its bridge; the link tests do that themselves with
// SetService, after the scene is loaded.
class RecordingOsBridge : public services::OsBridge {
 public:
  void OpenUrl(const std::string& address) override { opened.push_back(address); }
  void ShowToast(const std::string&, bool) override {}
  bool OpenWifiPicker() override { return true; }
  void LogMessage(const std::string&) override {}
  void LogWarning(const std::string&) override {}
  void LogError(const std::string&) override {}
  std::optional<std::string> GetAdvertisingId() override { return std::nullopt; }
  std::vector<std::string> opened;
};

// The panels have no "active": false, so they start shown and a close is visible as Find returning
// null.
constexpr const char* kMenuScene = R"({"objects": [
  {"id": "menu", "name": "Menu", "components": [{"type": "MainMenuButtons",
    "ExistPanel": {"ref": "exit"}, "RateUs": {"ref": "rate"}, "GDPRPanel": {"ref": "gdpr"}}]},
  {"id": "exit", "name": "ExitPanel"},
  {"id": "rate", "name": "RateUsPanel"},
  {"id": "gdpr", "name": "GdprPanel"}
]})";

class MainMenu : public ::testing::Test {
 protected:
  MainMenu() { tw.LoadSceneText("HomePage", kMenuScene); }
  game::MainMenuButtons& menu() { return *tw.Object("Menu").GetComponent<game::MainMenuButtons>(); }
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  RecordingOsBridge os;
};

TEST_F(MainMenu, PanelsCloseAndTheNoticeIsRemembered) {
  EXPECT_EQ(game::MainMenuButtons::instance.get(), &menu());
  menu().ClosePanel();
  EXPECT_EQ(tw->Find("ExitPanel"), nullptr);
  EXPECT_EQ(tw->Find("RateUsPanel"), nullptr);
  // ClosePanel must leave the data-protection notice alone; that one has its own close, which also
  // stores the answer.
  EXPECT_NE(tw->Find("GdprPanel"), nullptr);

  menu().CloseGDPRPanel();
  EXPECT_EQ(tw->Find("GdprPanel"), nullptr);
  // The key is spelled out, so renaming the stored preference fails here; players' saved answers
  // depend on that name.
  EXPECT_EQ(tw->prefs().GetInt("privacy"), 1);

  menu().ExitApplication();
  EXPECT_TRUE(tw->quitRequested());
}

TEST_F(MainMenu, LinksOpenTheStoreAddressesThroughTheOperatingSystem) {
  tw->SetService<services::OsBridge>(&os);
  game::StoreLinks::Of(tw.world()).rates_us = "market://details?id=com.dovrenna.cakes";
  game::StoreLinks::Of(tw.world()).privacy_policy = "https://dovrenna.example/privacy";
  menu().RateUsLink();
  menu().PrivacyPolicyLink();
  // Compares the whole list, so an extra, repeated or swapped address fails as well.
  EXPECT_EQ(os.opened, (std::vector<std::string>{game::StoreLinks::Of(tw.world()).rates_us,
                                                 game::StoreLinks::Of(tw.world()).privacy_policy}));
  EXPECT_EQ(tw->prefs().GetInt("rateus"), 1);
}

// The addresses of this test's new world have not been filled in, so both links start out empty.
TEST_F(MainMenu, AnEmptyAddressOrAMissingBridgeOpensNothingAndSaysSo) {
  tw->SetService<services::OsBridge>(&os);
  menu().RateUsLink();
  menu().PrivacyPolicyLink();
  EXPECT_TRUE(os.opened.empty());
  // Pressing the rate link is remembered even though there was no page to open.
  EXPECT_EQ(tw->prefs().GetInt("rateus"), 1);
  EXPECT_TRUE(tw->log().Contains("no store page address"));
  EXPECT_TRUE(tw->log().Contains("no privacy policy address"));

  tw->SetService<services::OsBridge>(nullptr);
  // A real address is set first, so that the missing bridge is the one thing left to stop the
  // link.
  game::StoreLinks::Of(tw.world()).privacy_policy = "https://dovrenna.example/privacy";
  menu().PrivacyPolicyLink();
  EXPECT_TRUE(tw->log().Contains("no OS bridge"));
}

}  // namespace
