// The no-internet popup: when each watch mode shows and closes it, the remote switch that
// keeps it away, what it does to the game while it is up, and its retry button.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "monetization/ads/ads_manager.h"
#include "monetization/ads/ads_remote_settings.h"
#include "monetization/ads/check_internet_over_time.h"
#include "monetization/ads/internet_panel_manager.h"
#include "platform/engine/audio.h"
#include "platform/engine/ui.h"
#include "platform/services/services.h"
#include "screens/no_internet_panel.h"
#include "tests/support/game_world.h"
#include "tests/support/grown_ups_gate.h"
#include "tests/support/serviced_world.h"

namespace {

using monetization::AdsManager;
using monetization::InternetPanelManager;

constexpr const char* kShowJson = R"({"Monetization":{"InternetPopup":"Show"}})";
constexpr const char* kHideJson = R"({"Monetization":{"InternetPopup":"Hide"}})";

std::string ManagerScene(const std::string& visibility, const std::string& resourcePath) {
  return R"({"objects": [
    {"id": "ads", "name": "AdsManager", "components": [
      {"type": "AdsManager", "InternetPanel": {"ref": "ads", "type": "InternetPanelManager"}},
      {"type": "InternetPanelManager", "Visibility": ")" +
         visibility + R"(", "resourcePath": ")" + resourcePath + R"("}]}
  ]})";
}

constexpr const char* kEmptyScene = R"({"objects": []})";

// The remote switch "ShowInternetPopup": never fetched, fetched off, fetched on.
enum class Remote { Default, Off, On };

class InternetPanelTest : public ::testing::Test {
 protected:
  // The shipped popup template, the simulated services from `profile`, the remote switch,
  // then a first scene holding the ads manager with its connectivity watch.
  void Start(const std::string& visibility, Remote remote = Remote::On,
             const std::string& resourcePath = "Prefabs/InternetPanel") {
    world_.emplace(testing_support::GameServicedOptions(
        {.profile = profile, .assets = DOVRENNA_SOURCE_ASSETS}));
    if (remote != Remote::Default) {
      monetization::AdsRemoteSettings settings;
      settings.ShowInternetPopup = remote == Remote::On;
      AdsManager::SetRemoteSettings(tw().world(), settings);
    }
    tw().LoadSceneText("Play", ManagerScene(visibility, resourcePath));
  }

  testing_support::TestWorld& tw() { return world_->tw(); }
  services::Services& svc() { return world_->services(); }
  InternetPanelManager& manager() {
    return *tw().Object("AdsManager").GetComponent<InternetPanelManager>();
  }
  AdsManager& ads() { return *tw().Object("AdsManager").GetComponent<AdsManager>(); }
  bool PopupShown() { return tw()->Find("InternetPanel") != nullptr; }
  int Popups() {
    int n = 0;
    for (const auto& o : tw()->objects())
      if (o->alive() && o->name() == "InternetPanel") ++n;
    return n;
  }
  int Reported(const char* json) {
    int n = 0;
    for (const auto& e : svc().events().Entries("second_analytics", "ReportEvent"))
      if (e.args["name"] == "Extras" && e.args["json"] == json) ++n;
    return n;
  }
  std::size_t Toasts() {
    std::size_t n = 0;
    for (const auto& e : svc().events().Entries("os", "ShowToast"))
      if (e.args["message"] == "No Internet Connection!" && e.args["long"] == false) ++n;
    return n;
  }

  services::Profile profile;

 private:
  std::optional<testing_support::ServicedWorld> world_;
};

TEST_F(InternetPanelTest,
       WatchedContinuouslyAnOfflineStartShowsThePopupAfterTwoSecondsUntilTheNetworkReturns) {
  profile.device.networkReachable = false;
  Start("OnUpdateLoop");
  tw()->time().SetTimeScale(0.5f);
  manager().Initialize();
  manager().Initialize();  // start-up asks once; a second call adds no second watcher
  EXPECT_EQ(tw().Object("AdsManager").GetComponents<monetization::CheckInternetOverTime>().size(),
            1u);

  tw().StepSeconds(1.9);
  EXPECT_FALSE(PopupShown());
  tw().StepSeconds(0.25);
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(tw()->time().timeScale(), 0.0f);
  EXPECT_EQ(Reported(kShowJson), 1);

  // Real time goes on under the paused game: the popup is still there, and only once.
  tw().StepSeconds(3);
  EXPECT_EQ(Popups(), 1);
  EXPECT_EQ(Reported(kShowJson), 1);

  svc().SetNetwork(true);
  tw().StepSeconds(1.1);
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(Popups(), 0);
  EXPECT_EQ(tw()->time().timeScale(), 1.0f);  // not the 0.5 the game had before
  EXPECT_EQ(Reported(kHideJson), 1);
  EXPECT_FALSE(manager().Panel);

  // And back again when the network goes once more.
  svc().SetNetwork(false);
  tw().StepSeconds(1.1);
  EXPECT_TRUE(PopupShown());
}

struct NoPopupCase {
  const char* visibility;
  Remote remote;
};
void PrintTo(const NoPopupCase& c, std::ostream* os) {
  *os << c.visibility << " with the remote switch "
      << (c.remote == Remote::Default ? "never fetched"
          : c.remote == Remote::Off   ? "off"
                                      : "on");
}

class NoPopupTest : public InternetPanelTest, public ::testing::WithParamInterface<NoPopupCase> {};

TEST_P(NoPopupTest, OfflineNothingShowsOverTimeOrAtSceneChanges) {
  profile.device.networkReachable = false;
  Start(GetParam().visibility, GetParam().remote);
  manager().Initialize();
  tw().StepSeconds(3);
  tw().LoadSceneText("Next", kEmptyScene);
  tw().StepSeconds(1.5);
  // With the remote switch off, not even a direct request brings one.
  if (GetParam().remote != Remote::On) manager().Hide(false);
  tw().Step();
  EXPECT_EQ(Popups(), 0);
  EXPECT_EQ(tw()->time().timeScale(), 1.0f);
  EXPECT_EQ(Reported(kShowJson), 0);
}

INSTANTIATE_TEST_SUITE_P(RemoteSwitchAndNeverShow, NoPopupTest,
                         ::testing::Values(NoPopupCase{"OnUpdateLoop", Remote::Default},
                                           NoPopupCase{"OnSceneChange", Remote::Default},
                                           NoPopupCase{"OnUpdateLoop", Remote::Off},
                                           NoPopupCase{"OnSceneChange", Remote::Off},
                                           NoPopupCase{"NeverShow", Remote::On}));

TEST_F(InternetPanelTest, WatchedAtSceneChangesALossMidSceneWaitsForTheNextScene) {
  Start("OnSceneChange");
  svc().SetNetwork(false);
  tw().StepSeconds(3);
  EXPECT_FALSE(PopupShown());

  tw().LoadSceneText("Next", kEmptyScene);
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(tw()->time().timeScale(), 0.0f);

  // It survives scene loads, and a change that finds no network brings no second one.
  tw().LoadSceneText("Other", kEmptyScene);
  EXPECT_EQ(Popups(), 1);

  // Without a watcher the popup waits for a scene change that finds the network.
  svc().SetNetwork(true);
  tw().StepSeconds(2);
  EXPECT_TRUE(PopupShown());
  tw().LoadSceneText("Next", kEmptyScene);
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(tw()->time().timeScale(), 1.0f);
  EXPECT_EQ(Reported(kShowJson), 1);
  EXPECT_EQ(Reported(kHideJson), 1);
}

TEST_F(InternetPanelTest, ThePopupSilencesTheGameAndHidesTheBannerUntilItCloses) {
  Start("OnSceneChange");
  ads().BannerStatus = true;
  ads().MrecStatus = true;

  manager().Hide(false);
  tw().Step();
  ASSERT_TRUE(PopupShown());
  EXPECT_TRUE(tw()->audio().paused());
  EXPECT_FALSE(ads().BannerStatus);
  EXPECT_FALSE(ads().MrecStatus);
  EXPECT_TRUE(ads().BannerWasActive);

  manager().Hide(true);
  EXPECT_FALSE(PopupShown());
  EXPECT_FALSE(tw()->audio().paused());
  EXPECT_TRUE(ads().BannerStatus);  // the banner the game wanted comes back
  EXPECT_FALSE(ads().MrecStatus);   // the medium rectangle does not
  manager().Hide(true);             // nothing left to close
  EXPECT_EQ(Reported(kHideJson), 1);
}

TEST_F(InternetPanelTest, APopupSetNotToPauseLeavesTimeAndSoundAlone) {
  Start("OnSceneChange");
  tw()->time().SetTimeScale(0.5f);
  manager().Hide(false);
  auto* panel = manager().Panel->GetComponent<screens::NoInternetPanel>();
  ASSERT_NE(panel, nullptr);
  panel->PauseTimeScale = false;
  panel->MuteAudioListner = false;
  tw().Step();
  EXPECT_EQ(tw()->time().timeScale(), 0.5f);
  EXPECT_FALSE(tw()->audio().paused());
  manager().Hide(true);
  EXPECT_EQ(tw()->time().timeScale(), 0.5f);
  EXPECT_EQ(Reported(kHideJson), 1);
}

TEST_F(InternetPanelTest, AMissingTemplateIsAnErrorAndNoPopup) {
  Start("OnSceneChange", Remote::On, "Prefabs/NoSuchPanel");
  manager().Hide(false);
  tw().Step();
  EXPECT_FALSE(manager().Panel);
  EXPECT_EQ(tw()->time().timeScale(), 1.0f);
  EXPECT_TRUE(tw()->log().Contains("InternetPanelManager: no popup from \"Prefabs/NoSuchPanel\""));
}

struct RetryCase {
  const char* language;
  bool pickerOpens;
  std::size_t pickerCalls;
  std::size_t toasts;
};
void PrintTo(const RetryCase& c, std::ostream* os) {
  *os << c.language << (c.pickerOpens ? ", picker opens" : ", picker fails");
}

class RetryTest : public InternetPanelTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryTest, RetryOfflineTellsThePlayerAndRetryOnlineCloses) {
  profile.device.networkReachable = false;
  profile.device.language = GetParam().language;
  profile.osBridge.wifiPicker = GetParam().pickerOpens;
  Start("OnSceneChange");  // the first scene's own load finds no network
  ASSERT_TRUE(PopupShown());

  // A big target for a small finger.
  const engine::Rect button = tw()->ui().ScreenRectOf(tw().Object("RetryButton"));
  EXPECT_GE(button.width, 300);
  EXPECT_GE(button.height, 120);

  tw().Tap("RetryButton");
  EXPECT_TRUE(PopupShown());
  if (GetParam().pickerCalls > 0) {
    // The picker is the system's settings: the grown-ups' gate comes first, over the popup.
    EXPECT_EQ(svc().events().Count("os", "OpenWifiPicker"), 0u);
    ASSERT_NE(testing_support::OpenGate(tw()), nullptr);
    EXPECT_EQ(testing_support::OpenGate(tw())->purpose(), "Wi-Fi settings");
    ASSERT_TRUE(testing_support::PassGate(tw()));
  }
  EXPECT_EQ(testing_support::OpenGate(tw()), nullptr);
  EXPECT_EQ(svc().events().Count("os", "OpenWifiPicker"), GetParam().pickerCalls);
  EXPECT_EQ(Toasts(), GetParam().toasts);
  bool toastOnScreen = false;
  for (const auto& t : svc().overlays().State().toasts)
    toastOnScreen = toastOnScreen || t.message == "No Internet Connection!";
  EXPECT_EQ(toastOnScreen, GetParam().toasts > 0);

  svc().SetNetwork(true);
  tw().Tap("RetryButton");
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(tw()->time().timeScale(), 1.0f);
  EXPECT_EQ(Reported(kHideJson), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, RetryTest,
                         ::testing::Values(RetryCase{"English", true, 0, 1},
                                           RetryCase{"French", true, 1, 0},
                                           RetryCase{"French", false, 1, 1}));

}  // namespace
