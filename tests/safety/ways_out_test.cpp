// Every way out of the shipped game, and every ads setting, as a child who taps around meets
// it: the grown-ups' gate comes first, and nothing happens while it is closed, answered
// wrongly or refused; once a grown-up passes it, the way out opens once.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/prefs.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/grown_ups_gate.h"
#include "tests/support/serviced_world.h"

namespace {

using testing_support::OpenGate;

class ShippedWaysOut : public ::testing::Test {
 public:
  // A later launch (policy accepted) on a fresh folder, to the home page.
  void ToHome() {
    world_.emplace(testing_support::GameServicedOptions({.assets = DOVRENNA_SOURCE_ASSETS}));
    tw()->prefs().SetInt("PrivacyPolicy", 1);
    tw()->prefs().SetInt("PersonalizedAds", 1);
    tw().LoadScene("Startup");
    ASSERT_TRUE(
        tw().StepUntil([&] { return tw()->scenes().activeScene().name == "HomePage"; }, 60 * 10));
    tw().Step(5);
  }
  testing_support::TestWorld& tw() { return world_->tw(); }
  services::Services& svc() { return world_->services(); }
  services::EventLog& events() { return world_->events(); }
  bool Shown(const char* name) { return tw()->Find(name) != nullptr; }

  std::optional<testing_support::ServicedWorld> world_;
};

// What a way out has done so far, as text.
using Effect = std::function<std::string(ShippedWaysOut&)>;

struct WayOut {
  const char* name;
  std::vector<const char*> path;  // the taps that bring the guarded button up
  const char* guarded;
  Effect effect;
  std::string after;  // what the effect reads (or begins with) once the gate is passed
};

std::string Opened(ShippedWaysOut& t) {
  const auto opened = t.world_->events().Entries("os", "OpenUrl");
  if (opened.empty()) return "nothing opened";
  return std::to_string(opened.size()) +
         " opened: " + opened.back().args["address"].get<std::string>();
}

Effect Count(const char* svc, const char* call) {
  return [svc, call](ShippedWaysOut& t) {
    return std::string(call) + " " + std::to_string(t.world_->events().Count(svc, call));
  };
}

std::string PersonalizedAds(ShippedWaysOut& t) {
  return "PersonalizedAds " + std::to_string(t.tw()->prefs().GetInt("PersonalizedAds", -1));
}

const WayOut kWaysOut[] = {
    {"the notice's privacy policy",
     {"PrivacyButton"},
     "GdprReadButton",
     Opened,
     "1 opened: https://dovrenna.com/privacy-policy"},
    {"the settings' privacy policy",
     {"SettingsButton"},
     "PrivacyPolicyLinkButton",
     Opened,
     "1 opened: https://dovrenna.com/privacy-policy"},
    {"terms of use",
     {"SettingsButton"},
     "TermsLinkButton",
     Opened,
     "1 opened: https://dovrenna.com/terms-of-use"},
    {"rate us",
     {"SettingsButton"},
     "RateLinkButton",
     Opened,
     "1 opened: market://details?id=com.dovrenna.cakes"},
    {"more games",
     {"SettingsButton"},
     "MoreGamesButton",
     Opened,
     "1 opened: https://dovrenna.com/games"},
    {"the promotion panel", {}, "PromoPlayButton", Opened, "1 opened: market://details?id="},
    {"the native-looking panel",
     {},
     "NativeInstallButton",
     Opened,
     "1 opened: market://details?id="},
    {"the more-apps page",
     {"MoreAppsButton"},
     "MoreAppsGetButton",
     Opened,
     "1 opened: https://store.dovrenna.example/apps/details?id=com.dovrenna.cookies"},
    {"the store review",
     {"RateButton"},
     "RateUsButton",
     Count("review", "RequestReviewFlow"),
     "RequestReviewFlow 1"},
    {"the personalized-ads switch",
     {"SettingsButton"},
     "SettingsAdsOff",
     PersonalizedAds,
     "PersonalizedAds 0"},
    {"the consent's privacy options",
     {"SettingsButton"},
     "PrivacyOptionsButton",
     Count("consent", "ShowPrivacyOptionsForm"),
     "ShowPrivacyOptionsForm 1"},
};

TEST_F(ShippedWaysOut, EachWaitsForTheGateAndOpensOnceItIsPassed) {
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.name);
    ToHome();
    const auto ask = [&] {
      if (!Shown(way.guarded)) {
        for (const char* tap : way.path) tw().Tap(tap);
        tw().Step();  // a panel just shown starts
      }
      tw().Tap(way.guarded);
      return OpenGate(tw());
    };
    const std::string before = way.effect(*this);

    // Asked, then closed.
    screens::GrownUpsGate* gate = ask();
    ASSERT_NE(gate, nullptr);
    tw().Step(10);
    EXPECT_EQ(way.effect(*this), before);
    tw().Tap("GateClose");
    EXPECT_EQ(OpenGate(tw()), nullptr);
    // Asked, then three wrong answers.
    gate = ask();
    ASSERT_NE(gate, nullptr);
    for (int attempt = 0; attempt < screens::GrownUpsGate::kAttempts; ++attempt) {
      const int wrong = gate->answer() == 100 ? 101 : gate->answer() - 1;
      for (const char digit : std::to_string(wrong)) tw().Tap(std::string("GateKey") + digit);
    }
    EXPECT_EQ(OpenGate(tw()), nullptr);
    tw().Step(10);
    EXPECT_EQ(way.effect(*this), before);

    // Passed: the way opens, once.
    ASSERT_NE(ask(), nullptr);
    ASSERT_TRUE(testing_support::PassGate(tw()));
    tw().Step(10);
    EXPECT_EQ(way.effect(*this).rfind(way.after, 0), 0u) << way.effect(*this);
    EXPECT_EQ(events().Count("gate", "Passed"), 1u);
    EXPECT_EQ(events().Count("gate", "Refused"), 2u);
  }
}

// While the question is open nothing lies over it: the ad boxes are gone until it closes, and
// the back key closes it rather than opening the exit panel behind it. A passed gate says on
// the screen what it opened.
TEST_F(ShippedWaysOut, TheGateIsTheTopOfTheScreenUntilItCloses) {
  ToHome();
  const auto boxes = [&] { return svc().overlays().State().boxes.size(); };
  ASSERT_TRUE(tw().StepUntil([&] { return boxes() > 0; }, 60 * 10)) << "the home page's banner";
  const std::size_t shown = boxes();
  const auto ask = [&] {
    tw().Tap("SettingsButton");
    tw().Step();
    tw().Tap("TermsLinkButton");
    return OpenGate(tw()) != nullptr;
  };

  ASSERT_TRUE(ask());
  EXPECT_EQ(boxes(), 0u);
  tw().PressBack();
  tw().Step();
  EXPECT_EQ(OpenGate(tw()), nullptr);
  EXPECT_FALSE(Shown("exitPanel"));
  EXPECT_EQ(tw()->time().timeScale(), 1.0f);
  const auto refused = events().Entries("gate", "Refused");
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back().args["reason"], "closed");
  tw().Step(5);
  EXPECT_EQ(boxes(), shown);

  // Without the gate the back key still opens the exit panel.
  tw().Tap("SettingsCloseButton");
  tw().PressBack();
  tw().Step();
  EXPECT_TRUE(Shown("exitPanel"));
  tw().Tap("ExitNoButton");

  ASSERT_TRUE(ask());
  ASSERT_TRUE(testing_support::PassGate(tw()));
  tw().Step(5);
  EXPECT_EQ(boxes(), shown);
  bool said = false;
  for (const auto& toast : svc().overlays().State().toasts)
    said = said || toast.message == "Opening in the browser: https://dovrenna.com/terms-of-use";
  EXPECT_TRUE(said);
}

}  // namespace
