// Start of the app-analytics service (readiness set on its own thread only when its
// dependencies are available) and the consent passed to it.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "keys/prefs_keys.h"
#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/firebase_manager.h"
#include "platform/engine/prefs.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using monetization::FirebaseManager;

// Runs FirebaseManager against a configurable analytics service and reads the results from three
// places: the recorded service events, the game log and the hasInitialized flag. Initialize starts
// a dependency check whose answer arrives later, so a test has to step the world before it can
// expect readiness. The flag is static and outlives a world, which is why the fixture resets the
// state before and after a test.
struct AppAnalyticsWorld {
  explicit AppAnalyticsWorld(services::Profile p = {})
      : serviced(testing_support::GameServicedOptions({.profile = std::move(p)})) {}
  // The two references below point into this member, so it has to stay declared first: members are
  // initialised in declaration order.
  testing_support::ServicedWorld serviced;
  testing_support::TestWorld& tw = serviced.tw();
  services::Services& svc = serviced.services();
};

class AppAnalyticsStart : public ::testing::Test {
 protected:
  AppAnalyticsStart() { monetization::ResetAnalyticsState(); }
  ~AppAnalyticsStart() override { monetization::ResetAnalyticsState(); }
};

TEST_F(AppAnalyticsStart, ReadyOnlyWhenItsDependenciesAreAvailable) {
  for (bool available : {true, false}) {
    SCOPED_TRACE(available ? "available" : "unavailable");
    monetization::ResetAnalyticsState();
    services::Profile profile;
    profile.analytics = services::ReadinessProfile{available, 1.0};
    AppAnalyticsWorld w(profile);
    FirebaseManager::hasInitialized = true;  // a start always begins from not ready

    FirebaseManager::Initialize(w.tw.world());
    EXPECT_FALSE(FirebaseManager::hasInitialized.load());
    const auto level = w.svc.events().Entries("analytics", "SetLogLevel");
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].args["level"], "error");
    EXPECT_EQ(w.svc.events().Count("analytics", "CheckAndFixDependencies"), 1u);

    // The answer is due 1.0 seconds after Initialize: 0.9 is still too early, and the further 0.2
    // makes 1.1.
    w.tw.StepSeconds(0.9);
    EXPECT_FALSE(FirebaseManager::hasInitialized.load());
    w.tw.StepSeconds(0.2);
    EXPECT_EQ(FirebaseManager::hasInitialized.load(), available);
    EXPECT_EQ(w.svc.events().Count("analytics", "SetAnalyticsCollectionEnabled"),
              available ? 1u : 0u);
    EXPECT_EQ(w.tw->log().Contains("App analytics is ready"), available);
    // Nothing is retried.
    w.tw.StepSeconds(5);
    EXPECT_EQ(FirebaseManager::hasInitialized.load(), available);
    EXPECT_EQ(w.svc.events().Count("analytics", "CheckAndFixDependencies"), 1u);
  }
}

TEST_F(AppAnalyticsStart, ConsentGoesToAllFourTypesOnceReady) {
  AppAnalyticsWorld w;
  auto& prefs = w.tw->prefs();
  FirebaseManager::UpdateConsentStatus(w.tw.world());
  EXPECT_EQ(w.svc.events().Count("analytics", "SetConsent"), 0u);

  FirebaseManager::Initialize(w.tw.world());
  ASSERT_TRUE(w.tw.StepUntil([] { return FirebaseManager::hasInitialized.load(); }));
  struct Case {
    int stored;  // -1: never written
    const char* status;
  };
  // The absent case has to come first, because the cases share one world and later ones write the
  // key. Absent and 1 grant; 0 and 2 deny.
  for (const Case c :
       {Case{-1, "granted"}, Case{0, "denied"}, Case{1, "granted"}, Case{2, "denied"}}) {
    SCOPED_TRACE(c.stored);
    if (c.stored >= 0) prefs.SetInt(keys::kUmpIsPersonalized, c.stored);
    FirebaseManager::UpdateConsentStatus(w.tw.world());
    // The statuses alternate, so from the second case on an update that sent nothing would leave
    // the previous, opposite status here and fail the comparison.
    const auto consent = w.svc.events().Entries("analytics", "SetConsent").back();
    const std::string s = c.status;
    // Comparing serialized text pins the field names, their order and the absence of further
    // fields.
    EXPECT_EQ(consent.args.dump(), R"({"adStorage":")" + s + R"(","analyticsStorage":")" + s +
                                       R"(","adUserData":")" + s + R"(","adPersonalization":")" +
                                       s + R"("})");
  }
}

}  // namespace
