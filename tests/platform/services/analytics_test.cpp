// The simulated analytics services: the dependency check answered on the service's thread,
// events collected only once the service is available and collecting, records sent once
// a service has started (never when it does not), game-analytics events held until it is
// initialised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;
using services_test::Arrival;

// Drives simulated services through a test clock and checks what each one kept. Each test sets the
// readiness and delays it needs in the profile before Start, since the services start from it,
// then makes its calls, steps time forward and reads the records back through collected or sent.
// Answers come by callback, so tests wait for them by stepping before they go on.
class AnalyticsTest : public services_test::ServicesTest {};

TEST_F(AnalyticsTest, TheDependencyCheckAnswersAfterItsDelayAsTheProfileSays) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready ? "ready" : "not ready");
    // Whether the service becomes ready, then the seconds it takes to answer. The delay holds for
    // the failing case too.
    profile.analytics = ReadinessProfile{ready, 1.5};
    Start();
    Arrival arrival;
    // Starts as a value neither case expects, so a callback that never stored its answer fails the
    // check below. It is atomic because the callback runs on the service's thread.
    std::atomic<DependencyStatus> status{DependencyStatus::UnavailableMissing};
    const double called = Now();
    svc().analytics().CheckAndFixDependencies([&](DependencyStatus s) {
      // Stored before the arrival is marked, so the status is already there once the arrival is
      // seen.
      status = s;
      arrival.Mark(clock());
    });
    ExpectArrival(arrival, called + 1.5, svc().analytics().threadId());
    EXPECT_EQ(status.load(),
              ready ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
  }
}

TEST_F(AnalyticsTest, EventsAreCollectedOnlyWhenAvailableAndCollecting) {
  Start();
  AppAnalytics& analytics = svc().analytics();
  // Made before the dependency check has answered: this event is dropped, not held for later.
  analytics.LogEvent("too_early");
  std::atomic<bool> checked{false};
  analytics.CheckAndFixDependencies([&](DependencyStatus) { checked = true; });
  ASSERT_TRUE(StepUntil([&] { return checked.load(); }));
  // The service is available by now but collection is still off, so this one is lost too, though
  // collection is switched on right after.
  analytics.LogEvent("not_collecting");
  analytics.SetAnalyticsCollectionEnabled(true);
  analytics.LogEvent(
      "ad_impression",
      {{"ad_platform", std::string("Admob")}, {"value", 1.5}, {"count", std::int64_t{2}}});
  const auto collected = svc().analytics().collected();
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_EQ(collected[0].name, "ad_impression");
  // All three reached the service, as the event log shows, with typed parameters in order.
  const auto logged = svc().events().Entries("analytics", "LogEvent");
  ASSERT_EQ(logged.size(), 3u);
  // The exact text checks types and order together: 2 stays an integer, and keys sorted by name
  // would have put count before value.
  EXPECT_EQ(logged[2].args["parameters"].dump(),
            R"({"ad_platform":"Admob","value":1.5,"count":2})");
}

TEST_F(AnalyticsTest, AttributionAndSecondAnalyticsSendOnceStartedAndNeverWhenNot) {
  profile.attribution = ReadinessProfile{true, 2.0};
  profile.secondAnalytics = ReadinessProfile{false, 0.5};
  Start();
  // Both calls come before either service has started, so each record has to wait.
  svc().attribution().TrackAdRevenue(AttributionAdRevenue{"admob_sdk", 1.5, "USD", {}, {}});
  svc().secondAnalytics().ReportEvent("Extras", R"({"Monetization":{"Version":"3.0.0"}})");
  test().StepSeconds(1.9);
  EXPECT_TRUE(svc().attribution().sent().empty());
  // 1.9 + 0.2 = 2.1 seconds, just past the start at 2.0.
  test().StepSeconds(0.2);
  const auto sent = svc().attribution().sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].record["source"], "admob_sdk");
  EXPECT_EQ(sent[0].record["revenue"], 1.5);
  // Far beyond the 0.5 seconds after which the second service fails to start, so its record is not
  // merely late.
  test().StepSeconds(10);
  EXPECT_TRUE(svc().secondAnalytics().sent().empty());
  EXPECT_TRUE(world().log().Contains("second_analytics: the service did not start"));
}

TEST_F(AnalyticsTest, GameAnalyticsHoldsItsEventsUntilInitialised) {
  Start();
  GameAnalytics& gameAnalytics = svc().gameAnalytics();
  gameAnalytics.AddProgressionEvent(ProgressionStatus::Complete, "Scene4");
  gameAnalytics.AddDesignEvent("freestyle_StartCake");
  // Time alone must not release the held events; only Initialize does.
  test().StepSeconds(2);
  EXPECT_TRUE(svc().gameAnalytics().sent().empty());
  gameAnalytics.Initialize();
  // One step after Initialize is enough to send both events, in the order they were added.
  Step();
  const auto sent = svc().gameAnalytics().sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].record["progression"], "Scene4");
  EXPECT_EQ(sent[0].record["status"], "Complete");
  EXPECT_EQ(sent[1].record["eventId"], "freestyle_StartCake");
}

// A long run keeps only the newest of what the services were given: memory stays bounded
// however long the game plays (the event log's file keeps it all).
TEST_F(AnalyticsTest, WhatTheServicesKeepInMemoryIsTheNewestOnly) {
  profile.attribution = ReadinessProfile{true, 0};
  Start();
  AppAnalytics& analytics = svc().analytics();
  std::atomic<bool> checked{false};
  analytics.CheckAndFixDependencies([&](DependencyStatus) { checked = true; });
  ASSERT_TRUE(StepUntil([&] { return checked.load(); }));
  analytics.SetAnalyticsCollectionEnabled(true);
  constexpr std::size_t kLength = History<int>::kLength;
  // 25 more than is kept, so entries 0 to 24 fall out and number 25 becomes the oldest.
  const std::size_t made = kLength + 25;
  for (std::size_t i = 0; i < made; ++i) {
    const std::string n = std::to_string(i);
    analytics.LogEvent("step_" + n);
    svc().attribution().TrackAdRevenue(AttributionAdRevenue{"admob_sdk", 1.0, "USD", {}, {}});
    svc().gameAnalytics().AddDesignEvent("held_" + n, std::nullopt);  // held: not initialised
    svc().osBridge().ShowToast("toast " + n, false);
    svc().osBridge().OpenUrl("https://dovrenna.example/" + n);
  }
  // Only now can the held events go out; the newest kLength of them are expected, as for the
  // records that were never held.
  svc().gameAnalytics().Initialize();
  Step();
  const std::string last = std::to_string(made - 1);
  const auto collected = svc().analytics().collected();
  ASSERT_EQ(collected.size(), kLength);
  EXPECT_EQ(collected.back().name, "step_" + last);
  EXPECT_EQ(collected.front().name, "step_25");
  EXPECT_EQ(svc().attribution().sent().size(), kLength);
  const auto held = svc().gameAnalytics().sent();
  ASSERT_EQ(held.size(), kLength);
  EXPECT_EQ(held.back().record["eventId"], "held_" + last);
  EXPECT_EQ(svc().osBridge().toasts().size(), kLength);
  EXPECT_EQ(svc().osBridge().toasts().back().message, "toast " + last);
  const auto opened = svc().osBridge().openedAddresses();
  ASSERT_EQ(opened.size(), kLength);
  EXPECT_EQ(opened.back(), "https://dovrenna.example/" + last);
}

}  // namespace
