// The services of a world: each installed under its interface and taken out again, ticked
// with the frames, and shut down cleanly: threads joined, no callback once the services are
// gone, and what pending callbacks held released.
#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;

class LifecycleTest : public services_test::ServicesTest {};

TEST_F(LifecycleTest, EveryServiceIsInstalledInTheWorldAndTakenOutWithTheServices) {
  testing_support::TestWorld test;
  auto svc = std::make_unique<Services>(test.world(), Profile{});
  engine::World& w = test.world();
  EXPECT_EQ(w.service<Device>(), &svc->device());
  EXPECT_EQ(w.service<OsBridge>(), &svc->osBridge());
  EXPECT_EQ(w.service<RemoteSettings>(), &svc->remoteSettings());
  EXPECT_EQ(w.service<Admob>(), &svc->admob());
  EXPECT_EQ(w.service<AppLovin>(), &svc->applovin());
  EXPECT_EQ(w.service<Consent>(), &svc->consent());
  EXPECT_EQ(w.service<AppAnalytics>(), &svc->analytics());
  EXPECT_EQ(w.service<Attribution>(), &svc->attribution());
  EXPECT_EQ(w.service<SecondAnalytics>(), &svc->secondAnalytics());
  EXPECT_EQ(w.service<GameAnalytics>(), &svc->gameAnalytics());
  EXPECT_EQ(w.service<RemoteConfig>(), &svc->remoteConfig());
  EXPECT_EQ(w.service<Notifications>(), &svc->notifications());
  EXPECT_EQ(w.service<Review>(), &svc->review());
  svc.reset();
  EXPECT_EQ(w.service<Admob>(), nullptr);
  EXPECT_EQ(w.service<Review>(), nullptr);
  test.Step(3);  // the end-of-frame tick is gone too
}

// Callbacks still pending when the services go never run, and what they held is freed.
TEST_F(LifecycleTest, NoCallbackComesAfterTheServicesAreGone) {
  testing_support::TestWorld test;
  auto svc = std::make_unique<Services>(test.world(), Profile{});
  auto held = std::make_shared<int>(0);
  std::atomic<int> calls{0};
  auto count = [&calls, held](auto&&...) { ++calls; };
  svc->admob().Initialize(count);
  svc->admob().LoadInterstitialAd("unit", AdRequest{}, count);
  svc->consent().RequestConsentInfoUpdate({}, count);
  svc->analytics().CheckAndFixDependencies(count);
  auto subscription = svc->remoteConfig().OnFetchCompleted(count);
  svc->remoteConfig().FetchConfigs({}, {});
  auto review = svc->review().RequestReviewFlow();
  svc->applovin().SetSdkKey("key");
  auto initialised = svc->applovin().OnSdkInitialized(count);
  svc->applovin().InitializeSdk({});
  test.Step();
  EXPECT_GT(held.use_count(), 1);
  svc.reset();
  EXPECT_EQ(held.use_count(), 2);  // `held` and the copy in `count`
  test.StepSeconds(5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(review->IsDone());
  subscription.Reset();  // after the service is gone: nothing happens
  initialised.Reset();
}

TEST_F(LifecycleTest, AViewKeptByTheGameOutlivesTheServicesHarmlessly) {
  testing_support::TestWorld test;
  auto svc = std::make_unique<Services>(test.world(), Profile{});
  auto view = svc->admob().CreateBannerView("unit", AdSize{320, 50}, AdPosition::Bottom);
  svc.reset();
  view->Load(AdRequest{});
  view->Show();
  view->Destroy();
  test.Step();
}

// The same seed and the same calls give the same event log, frame for frame.
TEST_F(LifecycleTest, ARunRepeatsExactly) {
  profile.admob.interstitial.fillRate = 0.5;
  auto run = [&] {
    Start(3);
    std::vector<std::string> lines;
    svc().admob().Initialize([this] {
      for (int i = 0; i < 6; ++i)
        svc().admob().LoadInterstitialAd("unit", AdRequest{}, [this](auto ad, auto) {
          if (ad) svc().osBridge().LogMessage("filled");
        });
    });
    svc().consent().RequestConsentInfoUpdate(
        {}, [this](auto) { svc().consent().LoadAndShowConsentFormIfRequired({}); });
    test().StepSeconds(6);
    for (const auto& e : svc().events().Entries()) lines.push_back(EventLog::Line(e));
    return lines;
  };
  const auto first = run();
  EXPECT_GT(first.size(), 8u);
  EXPECT_EQ(run(), first);
}

}  // namespace
