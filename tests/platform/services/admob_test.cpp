// The simulated Admob SDK: initialisation and loads answered on the SDK's thread after their
// delays, fill rates and their errors, the seeded fill decision, full-screen ads as overlays
// that close by themselves or by a person, banners as boxes, and the app-state notifier.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/services/fixture.h"

namespace {

using namespace services;
using services_test::Arrival;
using services_test::kEps;
using services_test::kFrame;

// The tests set fields of profile, call Start, bring the SDK up with Initialized, then step the
// clock and compare what arrived and when. Answers come on the SDK's thread unless a test asks for
// the main one, so most results pass through a mutex, an atomic or an Arrival. The profile has to
// be filled in before Start, and a test that varies it in a loop calls Start again for each case.
class AdmobTest : public services_test::ServicesTest {
 protected:
  // Typed as Admob, so calls made through it use just that interface; initialized() and threadId()
  // are asked through svc().admob() instead.
  Admob& admob() { return svc().admob(); }
  // Initialises and steps until the SDK says it is done.
  void Initialized() {
    bool done = false;
    admob().Initialize([&] { done = true; });
    // ASSERT_TRUE returns from the function it stands in, which must therefore return void. A
    // failure here ends this helper, not the test that called it.
    ASSERT_TRUE(StepUntil([&] { return svc().admob().initialized(); }));
    // initialized() turning true does not by itself show that the callback has run, so one more
    // step is taken before done is checked.
    Step();
    ASSERT_TRUE(done);
  }
  // Loads an interstitial and steps until it answers.
  std::pair<std::shared_ptr<AdmobInterstitialAd>, std::optional<AdError>> LoadInterstitial() {
    std::mutex m;
    bool answered = false;
    std::shared_ptr<AdmobInterstitialAd> ad;
    std::optional<AdError> error;
    // Other tests rely on these values: the unit name is expected as the title of the shown sheet,
    // and both the name and the npa extra are looked up in the event log.
    admob().LoadInterstitialAd(
        "inter-unit", AdRequest{{{"npa", "0"}}},
        [&](std::shared_ptr<AdmobInterstitialAd> a, std::optional<AdError> e) {
          std::lock_guard lock(m);
          ad = std::move(a);
          error = std::move(e);
          answered = true;
        });
    // EXPECT_TRUE, since ASSERT_TRUE cannot be used in a function that returns a value. The
    // condition takes the lock because the callback sets answered from another thread.
    EXPECT_TRUE(StepUntil([&] {
      std::lock_guard lock(m);
      return answered;
    }));
    return {ad, error};
  }
};

// The three steps before the call separate it from the start of the run: the 1.25 seconds must
// count from Initialize, not from Start.
TEST_F(AdmobTest, InitialisationCompletesOnTheSdkThreadAfterItsDelay) {
  profile.admob.initDelay = 1.25;
  Start();
  Step(3);
  Arrival arrival;
  const double called = Now();
  admob().Initialize([&] { arrival.Mark(clock()); });
  ExpectArrival(arrival, called + 1.25, svc().admob().threadId());
  EXPECT_TRUE(svc().admob().initialized());
}

// Every format answers after its latency: an ad at fill rate 1, the profile's error at 0.
TEST_F(AdmobTest, EachFormatAnswersAfterItsLatencyWithAnAdOrTheConfiguredError) {
  // The member pointer lets one loop body write the settings of whichever format is under test.
  // Five formats at two fill rates make ten runs.
  struct Case {
    const char* format;
    AdFormatProfile AdmobProfile::*member;
  };
  const std::vector<Case> cases = {{"banner", &AdmobProfile::banner},
                                   {"mrec", &AdmobProfile::mrec},
                                   {"interstitial", &AdmobProfile::interstitial},
                                   {"rewarded", &AdmobProfile::rewarded},
                                   {"appOpen", &AdmobProfile::appOpen}};
  for (const auto& c : cases) {
    for (double fill : {1.0, 0.0}) {
      SCOPED_TRACE(std::string(c.format) + " fill " + std::to_string(fill));
      // Resets the whole Admob profile, so that the latency and fill rate given to the format of
      // the previous run do not carry over into this one.
      profile.admob = {};
      profile.admob.initDelay = 0.2;
      (profile.admob.*c.member) = AdFormatProfile{0.75, fill, {42, "Nothing to show"}};
      Start();
      Initialized();
      Arrival arrival;
      std::mutex m;
      std::optional<AdError> error;
      bool gotAd = false;
      // Banners answer through their events and the other formats through the load callback; both
      // end here. The result is stored before Mark and under the lock, so a test that has seen the
      // arrival and then takes the lock finds gotAd and error filled in.
      auto answer = [&](bool ad, std::optional<AdError> e) {
        std::lock_guard lock(m);
        gotAd = ad;
        error = std::move(e);
        arrival.Mark(clock());
      };
      // Declared outside the branch so that this reference to the view lasts until the answer has
      // been checked; inside the branch it would be dropped before the clock moves on.
      std::shared_ptr<AdmobBannerView> view;
      const double called = Now();
      const std::string format = c.format;
      if (format == "banner" || format == "mrec") {
        const AdSize size = format == "mrec" ? AdSize{300, 250} : AdSize{320, 50};
        view = admob().CreateBannerView("unit", size, AdPosition::Bottom);
        // The events are set before Load, so the handlers are in place whenever the answer comes.
        view->SetEvents(
            BannerViewEvents{.onLoaded = [&] { answer(true, std::nullopt); },
                             .onLoadFailed = [&](const AdError& e) { answer(false, e); },
                             .onPaid = {},
                             .onClicked = {}});
        view->Load(AdRequest{});
      } else if (format == "interstitial") {
        admob().LoadInterstitialAd("unit", AdRequest{},
                                   [&](auto ad, auto e) { answer(ad != nullptr, e); });
      } else if (format == "rewarded") {
        admob().LoadRewardedAd("unit", AdRequest{},
                               [&](auto ad, auto e) { answer(ad != nullptr, e); });
      } else {
        admob().LoadAppOpenAd("unit", ScreenOrientation::LandscapeLeft, AdRequest{},
                              [&](auto ad, auto e) { answer(ad != nullptr, e); });
      }
      // The time is taken after Initialized, so the 0.2 seconds of start-up do not count: a load
      // called at 3.0 is expected at 3.75, whether it is filled or not.
      ExpectArrival(arrival, called + 0.75, svc().admob().threadId());
      std::lock_guard lock(m);
      EXPECT_EQ(gotAd, fill == 1.0);
      if (fill == 1.0) {
        EXPECT_FALSE(error.has_value());
      } else {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, 42);
        EXPECT_EQ(error->message, "Nothing to show");
      }
    }
  }
}

TEST_F(AdmobTest, LoadsFailWithANetworkErrorWhileTheDeviceIsOffline) {
  Start();
  Initialized();
  // The network goes down only after the SDK is up, so the failure belongs to the load and not to
  // the initialisation.
  svc().SetNetwork(false);
  auto [ad, error] = LoadInterstitial();
  EXPECT_EQ(ad, nullptr);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, SimulatedAdmob::kNetworkErrorCode);
  svc().SetNetwork(true);
  // The same running SDK fills the next load once the network is back; no new Initialize is
  // needed.
  EXPECT_NE(LoadInterstitial().first, nullptr);
}

// A load before Initialize is refused at once; one while the SDK is still starting waits for
// the start and then its latency.
TEST_F(AdmobTest, LoadsAreRefusedBeforeInitialiseAndWaitForAStartUnderWay) {
  profile.admob.initDelay = 1.0;
  profile.admob.interstitial = AdFormatProfile{0.5, 1.0, {3, "No fill"}};
  Start();
  Step();
  std::mutex m;
  std::vector<std::optional<AdError>> errors;
  auto load = [&](Arrival& arrival) {
    admob().LoadInterstitialAd("unit", AdRequest{}, [&](auto ad, std::optional<AdError> e) {
      std::lock_guard lock(m);
      // An answer carries an ad or an error, never both and never neither.
      EXPECT_EQ(ad == nullptr, e.has_value());
      errors.push_back(std::move(e));
      arrival.Mark(clock());
    });
  };
  Arrival refused, loaded;
  const double early = Now();
  load(refused);
  // No latency is added to the expected time: the refusal is due at the moment of the call, though
  // still on the SDK's thread.
  ExpectArrival(refused, early, svc().admob().threadId());

  const double started = Now();
  admob().Initialize({});
  // No step lies between Initialize and this load, so the SDK is still starting. Called at 4.0,
  // the load waits until 5.0 for the start and answers at 5.5 after its own half second.
  load(loaded);
  ExpectArrival(loaded, started + 1.0 + 0.5, svc().admob().threadId());
  std::lock_guard lock(m);
  // The order is certain because the refusal was waited for before the second load was made:
  // errors[0] is the refused load, errors[1] the one that waited.
  ASSERT_EQ(errors.size(), 2u);
  ASSERT_TRUE(errors[0].has_value());
  EXPECT_EQ(errors[0]->code, SimulatedAdmob::kNotInitializedCode);
  EXPECT_EQ(errors[0]->message, "The SDK is not initialised");
  EXPECT_FALSE(errors[1].has_value());
}

// Which loads are filled depends only on the seed and the order of the loads.
TEST_F(AdmobTest, TheFillDecisionRepeatsForTheSameSeed) {
  profile.admob.interstitial = AdFormatProfile{0.1, 0.5, {3, "No fill"}};
  // Each run starts the services anew with the given seed and makes 40 loads at once, without
  // stepping between them.
  auto run = [&](std::uint64_t seed) {
    Start(seed);
    Initialized();
    std::mutex m;
    // -1 marks a load that has not answered; an answer turns it into 1 for an ad or 0 for none.
    std::vector<int> filled(40, -1);
    for (int i = 0; i < 40; ++i)
      admob().LoadInterstitialAd("unit", AdRequest{}, [&, i](auto ad, auto) {
        std::lock_guard lock(m);
        // Stored by the number of the load, not by arrival, so two runs can be compared even if
        // their answers came in a different order.
        filled[static_cast<std::size_t>(i)] = ad != nullptr;
      });
    EXPECT_TRUE(StepUntil([&] {
      std::lock_guard lock(m);
      return std::find(filled.begin(), filled.end(), -1) == filled.end();
    }));
    std::lock_guard lock(m);
    return filled;
  };
  const auto first = run(7);
  EXPECT_EQ(run(7), first);
  EXPECT_NE(run(8), first);
  const auto fills = std::count(first.begin(), first.end(), 1);
  // At a fill rate of 0.5 about 20 of the 40 loads should be filled. The wide limits, 6 to 34,
  // catch a rate that is ignored without depending on the exact sequence.
  EXPECT_GT(fills, 5);
  EXPECT_LT(fills, 35);
}

TEST_F(AdmobTest, AShownInterstitialIsAnOverlayThatThePlayerClosesAfterTheProfilesTime) {
  profile.admob.closeAfter = 2.5;
  profile.admob.revenue = RevenueProfile{0.0125, "EUR", AdPrecision::Precise};
  Start();
  Initialized();
  auto ad = LoadInterstitial().first;
  ASSERT_NE(ad, nullptr);

  std::mutex m;
  std::vector<std::string> events;
  std::optional<AdValue> paid;
  Arrival closed;
  // The handlers append to one list, so it records the order of events across all of them. A
  // failure to show is recorded too, which would spoil the comparison at the end.
  ad->SetEvents(FullScreenAdEvents{.onPaid =
                                       [&](const AdValue& v) {
                                         std::lock_guard lock(m);
                                         events.push_back("paid");
                                         paid = v;
                                       },
                                   .onImpressionRecorded =
                                       [&] {
                                         std::lock_guard lock(m);
                                         events.push_back("impression");
                                       },
                                   .onClicked = {},
                                   .onOpened =
                                       [&] {
                                         std::lock_guard lock(m);
                                         events.push_back("opened");
                                       },
                                   .onClosed =
                                       [&] {
                                         std::lock_guard lock(m);
                                         events.push_back("closed");
                                         closed.Mark(clock());
                                       },
                                   .onFailedToShow =
                                       [&](const AdError&) {
                                         std::lock_guard lock(m);
                                         events.push_back("failed");
                                       }});
  EXPECT_TRUE(ad->CanShowAd());
  const double shown = Now();
  ad->Show();
  // Show uses the ad up at once: CanShowAd is already false before the clock has moved.
  EXPECT_FALSE(ad->CanShowAd());
  Step();
  const auto sheets = svc().overlays().State().sheets;
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].kind, "interstitial");
  EXPECT_EQ(sheets[0].title, "inter-unit");

  ExpectArrival(closed, shown + 2.5, svc().admob().threadId());
  // By the time the closed event has arrived, the sheet must be off the screen.
  EXPECT_TRUE(svc().overlays().State().sheets.empty());
  std::lock_guard lock(m);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid", "closed"}));
  ASSERT_TRUE(paid.has_value());
  // Revenue is set in whole currency units and reported in millionths: 0.0125 × 1,000,000 =
  // 12,500.
  EXPECT_EQ(paid->valueMicros, 12500);
  EXPECT_EQ(paid->currencyCode, "EUR");
  EXPECT_EQ(paid->precision, AdPrecision::Precise);
}

TEST_F(AdmobTest, AnAdShowsOnceAndNeverOverAnotherOne) {
  Start();
  Initialized();
  // Both ads are loaded before either is shown, so the second one fails because of the first on
  // the screen and not for want of an ad.
  auto first = LoadInterstitial().first;
  auto second = LoadInterstitial().first;
  ASSERT_TRUE(first && second);
  std::mutex m;
  std::vector<std::string> failures;
  auto failed = [&](const AdError& e) {
    std::lock_guard lock(m);
    failures.push_back(e.message);
  };
  first->SetEvents(FullScreenAdEvents{.onFailedToShow = failed});
  second->SetEvents(FullScreenAdEvents{.onFailedToShow = failed});
  first->Show();
  second->Show();  // the first is on the screen
  Step();
  // The failures are told apart by their message. The second ad was refused while the first was
  // up; the first is refused because it was already used, even though it is still showing.
  first->Show();  // already shown
  Step();
  std::lock_guard lock(m);
  EXPECT_EQ(failures,
            (std::vector<std::string>{"Another ad is showing", "The ad has already been shown"}));
}

// Headless, the rewarded ad is watched to the end or not as the profile says; a person may
// close it early from the window, without the reward.
TEST_F(AdmobTest, RewardedAdsEarnTheRewardOnlyWhenWatchedToTheEnd) {
  // Either the profile closes the ad after closeAfter, and earnReward decides about the reward, or
  // closeAfter is empty and the person's choice decides: 0 closes with the reward, 1 without it.
  struct Case {
    std::optional<double> closeAfter;
    bool earnReward;
    std::optional<std::size_t> personChooses;
    bool rewarded;
  };
  // In the third case earnReward is true and there is still no reward: the choice of the person
  // overrides the profile.
  for (const Case& c : {Case{1.0, true, {}, true}, Case{1.0, false, {}, false},
                        Case{std::nullopt, true, 1, false}, Case{std::nullopt, true, 0, true}}) {
    SCOPED_TRACE(testing::Message() << "earn " << c.earnReward << " person "
                                    << (c.personChooses ? int(*c.personChooses) : -1));
    profile.admob.closeAfter = c.closeAfter;
    profile.admob.earnReward = c.earnReward;
    Start();
    Initialized();
    std::mutex m;
    std::shared_ptr<AdmobRewardedAd> ad;
    admob().LoadRewardedAd("rewarded-unit", AdRequest{}, [&](auto a, auto) {
      std::lock_guard lock(m);
      ad = a;
    });
    ASSERT_TRUE(StepUntil([&] {
      std::lock_guard lock(m);
      return ad != nullptr;
    }));
    std::vector<std::string> order;
    ad->SetEvents(FullScreenAdEvents{.onClosed = [&] {
      std::lock_guard lock(m);
      order.push_back("closed");
    }});
    ad->Show([&](const AdReward&) {
      std::lock_guard lock(m);
      order.push_back("reward");
    });
    Step();
    if (c.personChooses) {
      const auto sheets = svc().overlays().State().sheets;
      ASSERT_EQ(sheets.size(), 1u);
      EXPECT_EQ(sheets[0].choices.size(), 2u);
      // A choice made during the countdown would be refused, so the test first lets the profile's
      // lock time pass.
      test().StepSeconds(profile.admob.closeLockSeconds);  // past the close countdown
      EXPECT_TRUE(svc().overlays().Choose(sheets[0].id, *c.personChooses));
    }
    ASSERT_TRUE(StepUntil([&] {
      std::lock_guard lock(m);
      // Waits for closed as the latest entry, so a reward has to come before it to be in the
      // expected order.
      return !order.empty() && order.back() == "closed";
    }));
    std::lock_guard lock(m);
    const std::vector<std::string> expected = c.rewarded
                                                  ? std::vector<std::string>{"reward", "closed"}
                                                  : std::vector<std::string>{"closed"};
    EXPECT_EQ(order, expected);
  }
}

TEST_F(AdmobTest, WithoutACloseTimeTheAdStaysUntilAPersonClosesIt) {
  profile.admob.closeAfter.reset();
  Start();
  Initialized();
  auto ad = LoadInterstitial().first;
  ASSERT_NE(ad, nullptr);
  std::atomic<bool> closed{false};
  ad->SetEvents(FullScreenAdEvents{.onClosed = [&] { closed = true; }});
  ad->Show();
  // A minute is far beyond the close times the other tests use, so an ad that closed by itself
  // would show up here.
  test().StepSeconds(60);
  EXPECT_FALSE(closed);
  const auto sheets = svc().overlays().State().sheets;
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_FALSE(svc().overlays().Choose(sheets[0].id, 1));  // an interstitial has one button
  EXPECT_TRUE(svc().overlays().Choose(sheets[0].id, 0));
  EXPECT_TRUE(StepUntil([&] { return closed.load(); }, 2));
}

// A person may close a full-screen ad only once its countdown is over; the simulated player
// closes it when the profile says, even before that.
TEST_F(AdmobTest, AFullScreenAdCountsDownBeforeAPersonMayCloseIt) {
  struct Case {
    std::optional<double> closeAfter;
    double lock;
  };
  // The last case closes by itself at 0.5 seconds although a person would have to wait until 2.0:
  // the lock binds the person, not the profile.
  for (const Case& c : {Case{std::nullopt, 2.0}, Case{std::nullopt, 0.75}, Case{0.5, 2.0}}) {
    SCOPED_TRACE(testing::Message()
                 << "closeAfter " << c.closeAfter.value_or(-1) << " lock " << c.lock);
    profile.admob.closeAfter = c.closeAfter;
    profile.admob.closeLockSeconds = c.lock;
    Start();
    Initialized();
    auto ad = LoadInterstitial().first;
    ASSERT_NE(ad, nullptr);
    Arrival closed;
    ad->SetEvents(FullScreenAdEvents{.onClosed = [&] { closed.Mark(clock()); }});
    const double shown = Now();
    ad->Show();
    // Read without a step after Show, so the sheet must already be up and carry the time of the
    // call itself.
    const auto sheets = svc().overlays().State().sheets;
    ASSERT_EQ(sheets.size(), 1u);
    const OverlaySheet sheet = sheets[0];
    EXPECT_DOUBLE_EQ(sheet.openedAt, shown);
    ASSERT_TRUE(sheet.closableAt.has_value());
    EXPECT_DOUBLE_EQ(*sheet.closableAt, shown + c.lock);
    ASSERT_EQ(sheet.closesAt.has_value(), c.closeAfter.has_value());
    if (c.closeAfter) {
      EXPECT_DOUBLE_EQ(*sheet.closesAt, shown + *c.closeAfter);
      ExpectArrival(closed, shown + *c.closeAfter, svc().admob().threadId());
      EXPECT_TRUE(svc().overlays().State().sheets.empty());
      // The sheet is gone by now, so the checks of a person's choices below do not apply to this
      // case.
      continue;
    }
    EXPECT_FALSE(svc().overlays().Choose(sheet.id, 0));
    // Stops just short of the end: for a lock of 2.0 the choice is tried at 1.9 and must still be
    // refused. The single step after it gives a wrongly accepted choice time to close the ad, and
    // the last 0.1 seconds carry the clock past the lock.
    test().StepSeconds(c.lock - 0.1);
    EXPECT_FALSE(svc().overlays().Choose(sheet.id, 0)) << "still counting down";
    Step();
    EXPECT_EQ(closed.count(), 0) << "a refused choice closes nothing";
    test().StepSeconds(0.1);
    EXPECT_TRUE(svc().overlays().Choose(sheet.id, 0));
    ASSERT_TRUE(StepUntil([&] { return closed.count() > 0; }, 2));
    EXPECT_TRUE(svc().overlays().State().sheets.empty());
  }
}

TEST_F(AdmobTest, ABannerViewIsABoxAtItsAnchorThatPaysOnceForEachLoadedAd) {
  Start();
  Initialized();
  auto view = admob().CreateBannerView("banner-unit", admob().AnchoredAdaptiveBannerSize(320),
                                       AdPosition::TopRight);
  std::atomic<int> loaded{0}, paid{0};
  view->SetEvents(BannerViewEvents{.onLoaded = [&] { ++loaded; },
                                   .onLoadFailed = {},
                                   .onPaid = [&](const AdValue&) { ++paid; },
                                   .onClicked = {}});
  // Hidden before loading, so that loading and showing can be told apart: the ad arrives, but no
  // box appears and nothing is paid yet.
  view->Hide();
  view->Load(AdRequest{});
  ASSERT_TRUE(StepUntil([&] { return loaded == 1; }));
  Step();
  EXPECT_TRUE(svc().overlays().State().boxes.empty());  // hidden: loaded but not on screen
  EXPECT_EQ(paid, 0);

  // The impression is paid when the loaded ad first comes on the screen, not when it loads.
  view->Show();
  Step();
  auto boxes = svc().overlays().State().boxes;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].anchor, ScreenAnchor::TopRight);
  EXPECT_EQ(boxes[0].width, 320);
  EXPECT_EQ(boxes[0].height, 50);
  EXPECT_EQ(paid, 1);
  view->Hide();
  view->Show();
  Step();
  EXPECT_EQ(paid, 1);  // the same ad again

  // A destroyed view ignores Load: after three seconds there is no box and the count of loaded ads
  // is still 1.
  view->Destroy();
  view->Load(AdRequest{});
  test().StepSeconds(3);
  EXPECT_TRUE(svc().overlays().State().boxes.empty());
  EXPECT_EQ(loaded, 1);
}

TEST_F(AdmobTest, EventsComeOnTheMainThreadWhenTheGameAsksForIt) {
  Start();
  // Set before Initialize so that its completion callback is already covered by the setting.
  admob().SetRaiseAdEventsOnMainThread(true);
  Arrival arrival;
  const double called = Now();
  admob().Initialize([&] { arrival.Mark(clock()); });
  // ExpectArrival is given the SDK's thread elsewhere; here the thread must be the one running the
  // test, so the arrival is checked by hand, with a lower limit on its time.
  ASSERT_TRUE(StepUntil([&] { return arrival.count() > 0; }));
  EXPECT_EQ(arrival.thread(), std::this_thread::get_id());
  EXPECT_GE(arrival.at(), called + profile.admob.initDelay - kEps);
}

TEST_F(AdmobTest, TheAppStateNotifierReportsBackgroundAndForegroundOnTheSdkThread) {
  Start();
  std::mutex m;
  std::vector<AppState> states;
  std::vector<std::thread::id> threads;
  auto subscription = admob().OnAppStateChanged([&](AppState s) {
    std::lock_guard lock(m);
    states.push_back(s);
    threads.push_back(std::this_thread::get_id());
  });
  world().SetApplicationPaused(true);
  Step();
  world().SetApplicationPaused(false);
  Step();
  // After Reset the third change, a pause, must not be reported: two states are expected for three
  // changes.
  subscription.Reset();
  world().SetApplicationPaused(true);
  Step(2);
  std::lock_guard lock(m);
  EXPECT_EQ(states, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
  for (auto id : threads) EXPECT_EQ(id, svc().admob().threadId());
}

TEST_F(AdmobTest, EveryLoadCarriesItsRequestExtrasInTheEventLog) {
  Start();
  Initialized();
  // The answer is not needed; the test reads the request that the call left in the event log.
  LoadInterstitial();
  const auto loads = svc().events().Entries("admob", "LoadInterstitialAd");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].args["adUnit"], "inter-unit");
  EXPECT_EQ(loads[0].args["extras"]["npa"], "0");
}

}  // namespace
