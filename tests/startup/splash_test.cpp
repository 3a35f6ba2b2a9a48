// The start-up scene as a player meets it: the privacy-policy panel on the first launch only,
// the monetization start on accept, and the loading bar that opens the home page once, after
// 7 s of game time or at once when an app-open ad closes.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "game/flow/game_manager.h"
#include "monetization/base/thread_dispatcher.h"
#include "screens/splash_manager.h"
#include "tests/startup/startup_fixture.h"
#include "tests/support/grown_ups_gate.h"

namespace {

using startup_test::StartupScene;
using startup_test::StartupTest;

// What the Admob adapter does when an app-open ad closes: on the SDK's thread it hands the
// close to the dispatcher, which runs the game manager's handlers at the end of the frame.
void CloseAppOpenAdOnSdkThread() {
  std::thread sdk([] {
    monetization::ThreadDispatcher::Enqueue([] {
      if (auto* manager = game::GameManager::Instance.get()) manager->OnAppOpenComplete.Raise();
    });
  });
  sdk.join();
}

std::size_t AppOpenHandlers() {
  return game::GameManager::Instance->OnAppOpenComplete.size();
}

TEST_F(StartupTest, FirstLaunchWaitsForAcceptThenStartsAdsBeforeStoringThePolicy) {
  Launch();
  ASSERT_TRUE(Shown("PolicyPanel"));
  EXPECT_TRUE(Shown("MonetizationDebugger"));
  std::vector<std::string> problems;
  tw().Object("Splash").GetComponent<screens::SplashManager>()->CheckSetup(problems);
  EXPECT_TRUE(problems.empty()) << problems.front();

  tw().StepSeconds(20);  // nothing moves on without the accept button
  EXPECT_EQ(Scene(), "Startup");
  EXPECT_FALSE(MonetizationStarted());
  EXPECT_EQ(probe().calls, 0);
  EXPECT_EQ(Fill(), 0);

  tw().Tap("AcceptButton");
  ASSERT_EQ(probe().calls, 1);
  EXPECT_TRUE(probe().autoShowAsked);
  EXPECT_TRUE(probe().adsStarted);
  EXPECT_EQ(probe().policyStored, 0);  // the monetization start came first
  EXPECT_EQ(Pref("PrivacyPolicy"), 1);
  EXPECT_FALSE(Shown("PolicyPanel"));
  EXPECT_EQ(MonetizationLines("Initializing Ads v3.0.0"), 1u);

  const double acceptedAt = probe().at;
  tw().StepSeconds(6.9);
  EXPECT_EQ(Scene(), "Startup");
  EXPECT_GT(Fill(), 0.95f);
  const double seconds = SecondsToHomePage() - (acceptedAt - launchedAt);
  EXPECT_NEAR(seconds, 7.0, 0.05);
  EXPECT_EQ(MonetizationLines("Initializing Ads v3.0.0"), 1u);
}

TEST_F(StartupTest, LaterLaunchStartsAdsAndTheBarAtOnceAndALateAppOpenCloseDoesNothing) {
  Launch();
  tw().Tap("AcceptButton");
  tw().Step(10);

  Launch();  // the same device, the app started again
  EXPECT_FALSE(Shown("PolicyPanel"));
  EXPECT_FALSE(Shown("MonetizationDebugger"));
  EXPECT_TRUE(MonetizationStarted());
  EXPECT_EQ(probe().calls, 1);
  EXPECT_EQ(MonetizationLines("Initializing Ads v3.0.0"), 1u);
  tw().StepSeconds(1);
  EXPECT_NEAR(Fill(), 1.0f / 7, 0.01f);

  EXPECT_NEAR(SecondsToHomePage(), 7.0, 0.05);
  // The loader left with the start-up scene; an app-open ad closing now changes nothing.
  EXPECT_EQ(AppOpenHandlers(), 0u);
  const int home = SceneHandle();
  CloseAppOpenAdOnSdkThread();
  tw().Step(3);
  EXPECT_EQ(SceneHandle(), home);
}

TEST_F(StartupTest, AnAppOpenAdClosedDuringTheBarOpensTheHomePageOnce) {
  Launch({}, /*policyAccepted=*/true);
  // Keep the loader alive past the hand-over, to see that the bar's own end stays quiet.
  tw()->DontDestroyOnLoad(tw().Object("Splash"));
  tw()->DontDestroyOnLoad(tw().Object("Canvas"));
  ASSERT_EQ(AppOpenHandlers(), 1u);
  tw().StepSeconds(3);
  EXPECT_NEAR(Fill(), 3.0f / 7, 0.01f);

  CloseAppOpenAdOnSdkThread();
  tw().Step(2);  // the drain at the end of one frame, the load at the start of the next
  EXPECT_EQ(Scene(), "HomePage");
  EXPECT_EQ(AppOpenHandlers(), 0u);
  const int home = SceneHandle();
  const float fill = Fill();

  tw().StepSeconds(6);  // past the moment the bar would have filled
  EXPECT_EQ(SceneHandle(), home);
  EXPECT_EQ(Fill(), fill);  // the bar stopped at the hand-over
  CloseAppOpenAdOnSdkThread();
  tw().Step(3);
  EXPECT_EQ(SceneHandle(), home);
}

TEST_F(StartupTest, AnAppOpenAdClosedAfterTheFullBarOpenedTheHomePageDoesNothing) {
  Launch({}, /*policyAccepted=*/true);
  tw()->DontDestroyOnLoad(tw().Object("Splash"));  // the loader outlives the hand-over
  EXPECT_NEAR(SecondsToHomePage(), 7.0, 0.05);
  const int home = SceneHandle();
  CloseAppOpenAdOnSdkThread();
  tw().Step(3);
  EXPECT_EQ(SceneHandle(), home);
  EXPECT_EQ(AppOpenHandlers(), 0u);
}

TEST_F(StartupTest, TheBarStandsStillWhileGameTimeIsPaused) {
  Launch({}, /*policyAccepted=*/true);
  tw().StepSeconds(2);
  tw()->time().SetTimeScale(0);  // as the no-internet popup does
  const float fill = Fill();
  tw().StepSeconds(30);
  EXPECT_EQ(Scene(), "Startup");
  EXPECT_EQ(Fill(), fill);

  tw()->time().SetTimeScale(1);
  const double realBefore = tw()->time().realtimeSinceStartup();
  EXPECT_NEAR(SecondsToHomePage(), 7.0, 0.05);  // game time: the pause did not count
  EXPECT_NEAR(tw()->time().realtimeSinceStartup() - realBefore, 5.0, 0.05);
}

// The panel's pages lie past the grown-ups' gate like every other way out: a child's tap
// meets the question, and only its answer opens the page.
TEST_F(StartupTest, ThePrivacyAndTermsButtonsOpenTheirPagesPastTheGateWithoutAccepting) {
  Launch();  // the privacy address is set, the terms address is not
  tw().Tap("PrivacyPolicyButton");
  ASSERT_NE(testing_support::OpenGate(tw()), nullptr);
  EXPECT_EQ(testing_support::OpenGate(tw())->purpose(), "privacy policy");
  tw().Tap("GateClose");
  tw().Tap("TermsOfUseButton");
  tw().Tap("GateClose");
  EXPECT_EQ(OsCalls("OpenUrl"), 0u);
  EXPECT_EQ(OsCalls("ShowToast"), 0u);

  tw().Tap("PrivacyPolicyButton");
  ASSERT_TRUE(testing_support::PassGate(tw()));
  ASSERT_EQ(OsCalls("OpenUrl"), 1u);
  EXPECT_EQ(svc().events().Entries("os", "OpenUrl")[0].args["address"],
            startup_test::kPrivacyAddress);
  tw().Tap("TermsOfUseButton");
  ASSERT_TRUE(testing_support::PassGate(tw()));
  ASSERT_EQ(OsCalls("ShowToast"), 1u);
  EXPECT_EQ(svc().events().Entries("os", "ShowToast")[0].args["message"],
            "Terms Of Use is missing!");

  tw().StepSeconds(10);
  EXPECT_TRUE(Shown("PolicyPanel"));
  EXPECT_EQ(Scene(), "Startup");
  EXPECT_FALSE(MonetizationStarted());
  EXPECT_FALSE(tw()->prefs().HasKey("PrivacyPolicy"));
}

TEST_F(StartupTest, ThePrivacyButtonOfAnotherSceneOpensThePolicy) {
  Launch({}, /*policyAccepted=*/true);
  SecondsToHomePage();
  tw().Tap("PrivacyButton");
  ASSERT_EQ(OsCalls("OpenUrl"), 1u);
  EXPECT_EQ(svc().events().Entries("os", "OpenUrl")[0].args["address"],
            startup_test::kPrivacyAddress);
}

// A start-up scene whose panel cannot be shown says so and lets the child play, without
// accepting for the player and so without any ad or analytics start.
TEST_F(StartupTest, APolicyPanelThatCannotBeShownIsReportedAndTheGameGoesOn) {
  struct Case {
    const char* path;
    nlohmann::json document;  // null: no such template
    const char* reason;
  };
  const nlohmann::json button = {{"type", "Button"}};
  const std::vector<Case> cases = {
      {"Prefabs/NoSuchPanel", nullptr, "Prefabs/NoSuchPanel"},
      {"Prefabs/PlainPanel",
       {{"objects", {{{"id", "p"}, {"name", "PlainPanel"}, {"components", {button}}}}}},
       "the template has no SplashPolicyPanel"},
      {"Prefabs/NoAcceptPanel",
       {{"objects",
         {{{"id", "p"},
           {"name", "NoAcceptPanel"},
           {"components", {{{"type", "SplashPolicyPanel"}}}}}}}},
       "its SplashPolicyPanel has no m_AcceptBtn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    StartupScene scene;
    scene.resourcePath = c.path;
    if (!c.document.is_null()) scene.templates.emplace_back(c.path, c.document);
    Launch(scene);
    const auto errors = tw()->log().Count("cannot be shown");
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(tw()->log().Contains(c.reason));
    EXPECT_FALSE(Shown("PlainPanel"));
    EXPECT_FALSE(Shown("NoAcceptPanel"));
    EXPECT_FALSE(Shown("MonetizationDebugger"));
    std::vector<std::string> problems;
    tw().Object("Splash").GetComponent<screens::SplashManager>()->CheckSetup(problems);
    EXPECT_EQ(problems.size(), 1u);

    EXPECT_NEAR(SecondsToHomePage(), 7.0, 0.05);
    EXPECT_FALSE(MonetizationStarted());
    EXPECT_FALSE(tw()->prefs().HasKey("PrivacyPolicy"));
  }
}

TEST_F(StartupTest, ABarWithoutAUsableDurationFillsInSevenSeconds) {
  for (const float duration : {0.0f, -3.0f}) {
    SCOPED_TRACE(duration);
    StartupScene scene;
    scene.loadingDuration = duration;
    Launch(scene, /*policyAccepted=*/true);
    EXPECT_TRUE(tw()->log().Contains("LoadingDuration must be a positive number of seconds"));
    EXPECT_NEAR(SecondsToHomePage(), 7.0, 0.05);
  }
}

TEST_F(StartupTest, WithoutACallbackTheHomePageOpensDirectly) {
  StartupScene scene;
  scene.withCallback = false;
  Launch(scene, /*policyAccepted=*/true);
  EXPECT_TRUE(tw()->log().Contains("Callback is not set"));
  EXPECT_TRUE(MonetizationStarted());
  tw().Step();
  EXPECT_EQ(Scene(), "HomePage");
}

}  // namespace
