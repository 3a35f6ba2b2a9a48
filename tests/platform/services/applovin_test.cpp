// The simulated AppLovin SDK: initialisation only with an SDK key, interstitial and rewarded
// ads by ad unit with their events on the SDK's thread, the mediated network in the ad
// information, and banners that start hidden and refresh by themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;
using services_test::Arrival;

// Drives the simulated SDK through max() on a headless world stepped by hand, and compares the
// events it sends and the sheets and boxes it puts up with what the profile asks for. A test
// changes the profile, calls Start() to build the world from it, and usually Initialized() before
// it touches an ad. Events arrive on the SDK's thread while the test steps on its own, so the
// recorded lists are guarded by a mutex and the banner counts are atomic. The subscription is held
// in a local declared after the data its callbacks write to, so it is destroyed before that data.
class AppLovinTest : public services_test::ServicesTest {
 protected:
  AppLovin& max() { return svc().applovin(); }
  // Needs Start() first, as max() reaches into the world that it builds. Lists the ad units the
  // tests load, then steps frames until the SDK says it is ready, since initialisation finishes
  // some time after the call.
  void Initialized() {
    max().SetSdkKey("a-key");
    max().InitializeSdk({"inter", "rewarded", "banner"});
    ASSERT_TRUE(StepUntil([&] { return max().IsInitialized(); }));
  }
  // Everything the full-screen events say, in order, as "event:adUnit".
  MaxFullScreenEvents Recorder(std::vector<std::string>& out, std::mutex& m) {
    // Copied into the callbacks below, but it holds the list and the mutex by reference, so both
    // must outlive the subscription.
    auto add = [&out, &m](std::string what) {
      std::lock_guard lock(m);
      out.push_back(std::move(what));
    };
    // Clicks have no handler and so add nothing to the list, which lets tests wait for an exact
    // number of events.
    return MaxFullScreenEvents{
        .onLoaded = [add](const std::string& u, const MaxAdInfo&) { add("loaded:" + u); },
        .onLoadFailed =
            [add](const std::string& u, const MaxErrorInfo& e) {
              // Code and message go into the text, so an error of 77 and "Empty" for "inter" reads
              // "failed:inter:77:Empty".
              add("failed:" + u + ":" + std::to_string(e.code) + ":" + e.message);
            },
        .onDisplayed = [add](const std::string& u, const MaxAdInfo&) { add("displayed:" + u); },
        .onDisplayFailed = [add](const std::string& u, const MaxErrorInfo&,
                                 const MaxAdInfo&) { add("displayFailed:" + u); },
        .onClicked = {},
        .onHidden = [add](const std::string& u,
                          const MaxAdInfo& i) { add("hidden:" + u + ":" + i.placement); },
        .onRevenuePaid =
            [add](const std::string& u, const MaxAdInfo& i) {
              // std::to_string writes six decimals: a revenue of 0.5 is compared as "0.500000".
              add("revenue:" + u + ":" + i.networkName + ":" + std::to_string(i.revenue));
            },
        .onReceivedReward = [add](const std::string& u, const MaxReward&,
                                  const MaxAdInfo&) { add("reward:" + u); }};
  }
};

TEST_F(AppLovinTest, WithoutAnSdkKeyTheSdkNeverInitialises) {
  Start();
  max().SetSdkKey("");
  max().InitializeSdk({"inter"});
  // Something that must not happen cannot be waited for, so the test lets five seconds pass and
  // then looks.
  test().StepSeconds(5);
  EXPECT_FALSE(max().IsInitialized());
  EXPECT_TRUE(world().log().Contains("applovin: the SDK cannot initialise without an SDK key"));
}

TEST_F(AppLovinTest, TheInitialisedEventComesOnTheSdkThreadAfterItsDelay) {
  profile.applovin.initDelay = 0.8;
  Start();
  Arrival arrival;
  auto subscription = max().OnSdkInitialized([&] { arrival.Mark(clock()); });
  max().SetSdkKey("a-key");
  // Read with no frame stepped before the call, so the event is due at exactly called + 0.8 and
  // must come within one frame (1/60 s) of that.
  const double called = Now();
  max().InitializeSdk({"inter"});
  ExpectArrival(arrival, called + 0.8, svc().applovin().threadId());
  EXPECT_TRUE(max().IsInitialized());
}

TEST_F(AppLovinTest, CallsBeforeInitialisationDoNothing) {
  Start();
  std::mutex m;
  std::vector<std::string> events;
  auto subscription = max().OnInterstitialEvents(Recorder(events, m));
  max().LoadInterstitial("inter");
  max().CreateBanner("banner", MaxBannerPosition::BottomCenter);
  // Long enough for a load that had been queued rather than dropped to show up in the events.
  test().StepSeconds(3);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(max().IsInterstitialReady("inter"));
  EXPECT_TRUE(world().log().Contains("applovin: LoadInterstitial before the SDK has initialised"));
}

TEST_F(AppLovinTest, AnInterstitialLoadsShowsAndHidesWithTheMediatedNetworksRevenue) {
  profile.applovin.interstitial.latency = 0.4;
  profile.applovin.networkName = "Mediated";
  profile.applovin.revenue.value = 0.5;
  profile.applovin.closeAfter = 1.5;
  Start();
  Initialized();
  std::mutex m;
  std::vector<std::string> events;
  auto subscription = max().OnInterstitialEvents(Recorder(events, m));
  max().LoadInterstitial("inter");
  max().LoadInterstitial("inter");  // one ad per ad unit: a second load while loading is ignored
  ASSERT_TRUE(StepUntil([&] { return max().IsInterstitialReady("inter"); }));
  max().ShowInterstitial("inter", "level_end");
  // Checked before any step: showing uses up the ad at once, not when its sheet opens or closes.
  EXPECT_FALSE(max().IsInterstitialReady("inter"));
  Step();
  ASSERT_EQ(svc().overlays().State().sheets.size(), 1u);
  // Loaded, displayed, revenue and hidden make four. A second "loaded" from the repeated load
  // would shift the list and fail the comparison below.
  ASSERT_TRUE(StepUntil([&] {
    std::lock_guard lock(m);
    return events.size() == 4;
  }));
  EXPECT_TRUE(svc().overlays().State().sheets.empty());
  // Taken only once the stepping is over: the callbacks lock the same mutex on the SDK's thread,
  // so holding it across a step could keep them from finishing.
  std::lock_guard lock(m);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded:inter", "displayed:inter",
                                              "revenue:inter:Mediated:0.500000",
                                              "hidden:inter:level_end"}));
}

TEST_F(AppLovinTest, APersonClosesAnAdOnlyAfterItsCountdown) {
  // With no closing time the ad stays up until Choose() is called, which is why its sheet has no
  // closesAt below.
  profile.applovin.closeAfter.reset();
  profile.applovin.closeLockSeconds = 1.0;
  Start();
  Initialized();
  std::mutex m;
  std::vector<std::string> events;
  auto subscription = max().OnRewardedEvents(Recorder(events, m));
  max().LoadRewardedAd("rewarded");
  ASSERT_TRUE(StepUntil([&] { return max().IsRewardedAdReady("rewarded"); }));
  // No frame passes between this and reading the sheet, so openedAt can be compared with it
  // exactly and closableAt is one second later.
  const double shown = Now();
  max().ShowRewardedAd("rewarded");
  const auto sheets = svc().overlays().State().sheets;
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_DOUBLE_EQ(sheets[0].openedAt, shown);
  EXPECT_EQ(sheets[0].closableAt, shown + 1.0);
  EXPECT_FALSE(sheets[0].closesAt.has_value());
  EXPECT_FALSE(svc().overlays().Choose(sheets[0].id, 0)) << "the reward is locked too";
  test().StepSeconds(1.0 + services_test::kFrame);  // frame times sum a hair short
  EXPECT_TRUE(svc().overlays().Choose(sheets[0].id, 0));
  ASSERT_TRUE(StepUntil([&] {
    std::lock_guard lock(m);
    // Hidden is the last event of a showing, so once it is at the back the reward must already be
    // in the list.
    return !events.empty() && events.back().starts_with("hidden:");
  }));
  std::lock_guard lock(m);
  EXPECT_NE(std::find(events.begin(), events.end(), "reward:rewarded"), events.end());
}

TEST_F(AppLovinTest, LoadFailuresCarryTheConfiguredErrorAndShowingWithoutAnAdFails) {
  // The load fails with error 77, "Empty", and that pair must reach onLoadFailed unchanged.
  profile.applovin.interstitial = AdFormatProfile{0.2, 0.0, {77, "Empty"}};
  Start();
  Initialized();
  std::mutex m;
  std::vector<std::string> events;
  auto subscription = max().OnInterstitialEvents(Recorder(events, m));
  max().LoadInterstitial("inter");
  ASSERT_TRUE(StepUntil([&] {
    std::lock_guard lock(m);
    return !events.empty();
  }));
  // The failed load left no ad, so this reports displayFailed through the events instead of
  // opening a sheet.
  max().ShowInterstitial("inter");
  Step();
  std::lock_guard lock(m);
  EXPECT_EQ(events, (std::vector<std::string>{"failed:inter:77:Empty", "displayFailed:inter"}));
}

TEST_F(AppLovinTest, LoadsFailWithANetworkErrorWhileTheDeviceIsOffline) {
  Start();
  Initialized();
  std::mutex m;
  std::vector<std::string> events;
  auto subscription = max().OnInterstitialEvents(Recorder(events, m));
  // Cut only after initialisation, so that the load is the one thing that meets the missing
  // network.
  svc().SetNetwork(false);
  max().LoadInterstitial("inter");
  ASSERT_TRUE(StepUntil([&] {
    std::lock_guard lock(m);
    return !events.empty();
  }));
  svc().SetNetwork(true);
  max().LoadInterstitial("inter");  // the failed load left the ad unit free
  ASSERT_TRUE(StepUntil([&] { return max().IsInterstitialReady("inter"); }));
  std::lock_guard lock(m);
  // Going offline has its own error, code 2, and the ad unit loads normally once the network is
  // back.
  EXPECT_EQ(events,
            (std::vector<std::string>{"failed:inter:2:No network connection", "loaded:inter"}));
}

TEST_F(AppLovinTest, ARewardedAdGivesTheRewardBeforeItIsHidden) {
  Start();
  Initialized();
  std::mutex m;
  std::vector<std::string> events;
  auto subscription = max().OnRewardedEvents(Recorder(events, m));
  max().LoadRewardedAd("rewarded");
  ASSERT_TRUE(StepUntil([&] { return max().IsRewardedAdReady("rewarded"); }));
  max().ShowRewardedAd("rewarded");
  // Five events for a rewarded ad: the reward is the fourth and hidden the fifth, so the game
  // hears of the reward before the ad is gone.
  ASSERT_TRUE(StepUntil([&] {
    std::lock_guard lock(m);
    return events.size() == 5;
  }));
  std::lock_guard lock(m);
  EXPECT_EQ(events[3], "reward:rewarded");
  // Nothing follows the last colon because the ad was shown without a placement.
  EXPECT_EQ(events[4], "hidden:rewarded:");
}

TEST_F(AppLovinTest, ABannerStartsHiddenShowsAsABoxAndRefreshesByItself) {
  profile.applovin.bannerRefresh = 10;
  Start();
  Initialized();
  std::atomic<int> loaded{0}, paid{0};
  auto subscription = max().OnBannerEvents(
      MaxBannerEvents{.onLoaded = [&](const std::string&, const MaxAdInfo&) { ++loaded; },
                      .onLoadFailed = {},
                      .onClicked = {},
                      .onRevenuePaid = [&](const std::string&, const MaxAdInfo&) { ++paid; }});
  max().CreateBanner("banner", MaxBannerPosition::TopCenter);
  max().StartBannerAutoRefresh("banner");
  max().SetBannerWidth("banner", 320);
  ASSERT_TRUE(StepUntil([&] { return loaded == 1; }));
  Step();
  // The ad has loaded, but the banner has not been shown: there is no box, and no revenue, which
  // comes with the showing and not with the load.
  EXPECT_TRUE(svc().overlays().State().boxes.empty());
  EXPECT_EQ(paid, 0);

  max().ShowBanner("banner");
  Step();
  const auto boxes = svc().overlays().State().boxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].anchor, ScreenAnchor::Top);
  EXPECT_EQ(boxes[0].width, 320);
  EXPECT_EQ(paid, 1);

  // Timed from when the banner is already on the screen; the second load must come at least
  // bannerRefresh, 10 seconds, later.
  const double before = Now();
  ASSERT_TRUE(StepUntil([&] { return loaded == 2; }));
  EXPECT_GE(Now() - before, 10.0);
  Step();
  EXPECT_EQ(paid, 2);  // the refreshed ad is a new impression

  max().DestroyBanner("banner");
  Step();
  EXPECT_TRUE(svc().overlays().State().boxes.empty());
  // Room for two more refreshes at 10 seconds, so an unchanged count shows that destroying the
  // banner also ends its refreshing.
  test().StepSeconds(25);
  EXPECT_EQ(loaded, 2);
}

// A banner on the screen is drawn again when its width or colour changes, and leaves the
// screen while hidden; its ad is paid for once through all of it.
TEST_F(AppLovinTest, AShownBannerFollowsItsLooksAndItsVisibilityAndIsPaidOnce) {
  Start();
  Initialized();
  std::atomic<int> paid{0};
  auto subscription = max().OnBannerEvents(
      MaxBannerEvents{.onRevenuePaid = [&](const std::string&, const MaxAdInfo&) { ++paid; }});
  // No auto refresh is started here, unlike in the test above, so no refreshed ad should add to
  // the paid count.
  max().CreateBanner("banner", MaxBannerPosition::BottomCenter);
  max().ShowBanner("banner");  // before its ad has come: the box waits for it
  ASSERT_TRUE(StepUntil([&] { return !svc().overlays().State().boxes.empty(); }));
  Step();
  auto boxes = svc().overlays().State().boxes;
  ASSERT_EQ(boxes.size(), 1u);
  // With no width or colour set, a banner spans the full width on a clear background.
  EXPECT_EQ(boxes[0].width, OverlayBox::kFullWidth);
  EXPECT_EQ(boxes[0].height, 50);
  EXPECT_EQ(boxes[0].anchor, ScreenAnchor::Bottom);
  EXPECT_EQ(boxes[0].background, engine::Color::Clear());
  EXPECT_EQ(paid, 1);

  const engine::Color red{1, 0, 0, 1};
  max().SetBannerWidth("banner", 320);
  max().SetBannerBackgroundColor("banner", red);
  Step();
  boxes = svc().overlays().State().boxes;
  // Still one box: the new width and colour change the banner in place and do not add a second
  // one.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].width, 320);
  EXPECT_EQ(boxes[0].background, red);

  max().HideBanner("banner");
  Step();
  EXPECT_TRUE(svc().overlays().State().boxes.empty());
  max().ShowBanner("banner");
  Step();
  boxes = svc().overlays().State().boxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].width, 320);
  // Showing again brings back the same ad with the width it had, so it is not a new impression;
  // only a newly loaded ad pays again.
  EXPECT_EQ(paid, 1);
}

}  // namespace
