// The shipped start-up, home page and first baking scene as a player meets them: first and
// later launches, every menu button and panel, a run into the kitchen and back, and the
// no-internet popup of the shipped start-up.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "platform/engine/ui.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/grown_ups_gate.h"
#include "tests/support/serviced_world.h"

namespace {

class ShippedGame : public ::testing::Test {
 protected:
  // The program as it starts: the shipped assets, the simulated services, the first scene.
  void Launch(const std::function<void(engine::PrefStore&)>& before = {}) {
    world_.emplace(testing_support::GameServicedOptions(
        {.profile = profile, .assets = DOVRENNA_SOURCE_ASSETS}));
    if (before) before(tw()->prefs());
    tw().LoadScene("Startup");
  }
  void LaterLaunch() {
    Launch([](engine::PrefStore& prefs) { prefs.SetInt("PrivacyPolicy", 1); });
  }
  testing_support::TestWorld& tw() { return world_->tw(); }
  services::Services& svc() { return world_->services(); }
  std::string Scene() { return tw()->scenes().activeScene().name; }
  bool Shown(const char* name) { return tw()->Find(name) != nullptr; }
  void ToHome() {
    LaterLaunch();
    ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 10));
    tw().Step(5);
  }

  services::Profile profile;

 private:
  std::optional<testing_support::ServicedWorld> world_;
};

TEST_F(ShippedGame, TheFirstLaunchWaitsForTheGrownUpsThenBakesOnToTheHomePage) {
  Launch();
  tw().StepSeconds(20);
  EXPECT_EQ(Scene(), "Startup");
  EXPECT_TRUE(Shown("AcceptButton"));
  EXPECT_EQ(svc().events().Count("remote_config", "FetchConfigs"), 0u);

  // Reading the policy, past the grown-ups' gate, does not accept it; the opening is said on
  // the screen, where a phone would have left for the browser.
  tw().Tap("PrivacyPolicyButton");
  EXPECT_EQ(svc().events().Count("os", "OpenUrl"), 0u);
  ASSERT_TRUE(testing_support::PassGate(tw()));
  ASSERT_EQ(svc().events().Count("os", "OpenUrl"), 1u);
  EXPECT_EQ(svc().events().Entries("os", "OpenUrl").back().args["address"],
            "https://dovrenna.com/privacy-policy");
  const auto toasts = svc().overlays().State().toasts;
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back().message, "Opening in the browser: https://dovrenna.com/privacy-policy");
  EXPECT_TRUE(Shown("AcceptButton"));
  EXPECT_FALSE(tw()->prefs().HasKey("PrivacyPolicy"));

  tw().Tap("AcceptButton");
  const double accepted = tw()->time().time();
  EXPECT_EQ(tw()->prefs().GetInt("PrivacyPolicy", 0), 1);
  EXPECT_FALSE(Shown("AcceptButton"));
  ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 10));
  EXPECT_NEAR(tw()->time().time() - accepted, 7, 0.1);
}

TEST_F(ShippedGame, ALaterLaunchGoesStraightToTheBarAndTheAds) {
  LaterLaunch();
  EXPECT_FALSE(Shown("AcceptButton"));
  tw().Step(2);
  EXPECT_EQ(svc().events().Count("remote_config", "FetchConfigs"), 1u);
  ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 8));
  // The child-directed settings of the shipped ads manager reach the networks.
  EXPECT_EQ(svc().events().Entries("admob", "SetTagForUnderAgeOfConsent").at(0).args["tag"], true);
  EXPECT_EQ(svc().events().Count("admob", "LoadAppOpenAd"), 0u);
}

TEST_F(ShippedGame, TheHomePageMenuOpensAndClosesEveryPanel) {
  ToHome();
  struct Case {
    const char* open;
    const char* panel;
    const char* close;
  };
  for (const Case& c : {Case{"SettingsButton", "SettingsPanel", "SettingsCloseButton"},
                        Case{"ExitButton", "exitPanel", "ExitNoButton"},
                        Case{"RateButton", "ratePanel", "RateLaterButton"}}) {
    SCOPED_TRACE(c.open);
    tw().Tap(c.open);
    EXPECT_TRUE(Shown(c.panel));
    tw().Tap(c.close);
    EXPECT_FALSE(Shown(c.panel));
  }
  // Rating asks for the store's review sheet right in the game, once a grown-up lets it.
  tw().Tap("RateButton");
  tw().Tap("RateUsButton");
  EXPECT_FALSE(Shown("ratePanel"));
  ASSERT_TRUE(testing_support::PassGate(tw()));
  tw().StepSeconds(1);
  EXPECT_EQ(svc().events().Count("review", "RequestReviewFlow"), 1u);

  // The lock shows the data-protection notice until it is accepted, then the settings.
  tw().Tap("PrivacyButton");
  EXPECT_TRUE(Shown("gdprPanel"));
  tw().Tap("GdprOkButton");
  EXPECT_FALSE(Shown("gdprPanel"));
  EXPECT_EQ(tw()->prefs().GetInt("privacy", 0), 1);
  tw().Tap("PrivacyButton");
  EXPECT_TRUE(Shown("SettingsPanel"));
}

TEST_F(ShippedGame, TheBackKeyPausesBehindTheExitPanelAndNoGivesTheGameBack) {
  ToHome();
  tw().PressBack();
  EXPECT_TRUE(Shown("exitPanel"));
  EXPECT_EQ(tw()->time().timeScale(), 0);
  tw().Tap("ExitNoButton");
  EXPECT_FALSE(Shown("exitPanel"));
  EXPECT_EQ(tw()->time().timeScale(), 1);
  tw().PressBack();
  tw().Tap("ExitYesButton");
  EXPECT_TRUE(tw()->quitRequested());
}

TEST_F(ShippedGame, APanelOverTheBackKeysPauseThatClosesTheExitPanelGivesTheGameBack) {
  // Found by monkey play: the rate panel is drawn over the exit panel, and its buttons close
  // both; the pause behind the exit panel must go with it.
  ToHome();
  for (const char* close : {"RateLaterButton", "RateUsButton"}) {
    SCOPED_TRACE(close);
    tw().Tap("RateButton");
    tw().PressBack();
    EXPECT_EQ(tw()->time().timeScale(), 0);
    tw().Tap(close);
    EXPECT_FALSE(Shown("ratePanel"));
    EXPECT_FALSE(Shown("exitPanel"));
    EXPECT_EQ(tw()->time().timeScale(), 1);
    if (testing_support::OpenGate(tw())) tw().Tap("GateClose");  // the rating asks for it
  }
}

TEST_F(ShippedGame, TheSoundSwitchesAgreeAndTheSettingsAreStored) {
  ToHome();
  tw().Tap("SoundOnButton");
  EXPECT_EQ(tw()->audio().masterVolume(), 0);
  EXPECT_TRUE(Shown("SoundOffButton"));
  tw().Tap("SoundOffButton");
  EXPECT_EQ(tw()->audio().masterVolume(), 1);

  tw().Tap("SettingsButton");
  tw().Tap("SettingsSoundOn");
  EXPECT_EQ(tw()->audio().masterVolume(), 0);
  EXPECT_TRUE(Shown("SettingsSoundOff"));
  // The ads settings are the grown-ups'.
  const bool personalizedBefore = tw()->prefs().GetInt("PersonalizedAds", 0) != 0;
  tw().Tap(personalizedBefore ? "SettingsAdsOff" : "SettingsAdsOn");
  ASSERT_TRUE(testing_support::PassGate(tw()));
  EXPECT_EQ(tw()->prefs().GetInt("PersonalizedAds", 0) != 0, !personalizedBefore);
  tw().Tap("PrivacyOptionsButton");  // the consent SDK's privacy options
  ASSERT_TRUE(testing_support::PassGate(tw()));
  tw().Step(2);
  EXPECT_EQ(svc().events().Count("consent", "ShowPrivacyOptionsForm"), 1u);
}

TEST_F(ShippedGame, PlayStartsARunThroughTheLoadingSceneIntoTheKitchenAndHomeAgain) {
  ToHome();
  tw().Tap("PlayButton");
  EXPECT_TRUE(Shown("ReadyCard"));
  EXPECT_EQ(Scene(), "HomePage");  // the menu waits for the card
  tw().StepSeconds(2);
  tw().Tap("TapToStart");
  EXPECT_TRUE(tw().StepUntil([&] { return Scene() == "LoadingInGame"; }, 2));
  ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "Selection"; }, 60 * 5));
  tw().Tap("BackButton");  // the kitchen's way home
  ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 5));

  // Without a tap the card goes on by itself 5 s after its prompt.
  tw().Tap("PlayButton");
  ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "LoadingInGame"; }, 60 * 8));
  ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "Selection"; }, 60 * 5));
}

TEST_F(ShippedGame, OfflineAtStartUpThePopupComesAndGoesWithTheNetwork) {
  profile.device.networkReachable = false;
  Launch([](engine::PrefStore& prefs) {
    prefs.SetInt("PrivacyPolicy", 1);
    // An earlier run fetched settings that allow the popup.
    prefs.SetString(
        "RemoteValues",
        R"({"ShowInternetPopup":true,"ShowMediationOn2GB":false,"NextInterstitialDelay":20,"BannerZeroMeanxMax":0})");
  });
  tw().StepSeconds(1.9);
  EXPECT_FALSE(Shown("InternetPanel"));
  tw().StepSeconds(0.3);
  EXPECT_TRUE(Shown("InternetPanel"));
  EXPECT_EQ(tw()->time().timeScale(), 0);
  tw().Tap("RetryButton");
  EXPECT_EQ(svc().events().Entries("os", "ShowToast").back().args["message"],
            "No Internet Connection!");
  svc().SetNetwork(true);
  tw().StepSeconds(1.2);
  EXPECT_FALSE(Shown("InternetPanel"));
  EXPECT_EQ(tw()->time().timeScale(), 1);
  ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 10));
}

}  // namespace
