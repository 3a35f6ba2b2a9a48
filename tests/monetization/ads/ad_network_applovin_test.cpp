// The AppLovin adapter as the game drives it through the ads manager: when it starts at all,
// its banner with the hand-over to Admob, the one retry of a failed full-screen load, the
// reward hand-off and the revenue it reports, and its place ahead of Admob.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/monetization/ads/ads_fixture.h"

namespace {

using ads_test::AdsTest;
using ads_test::RememberConsent;
using monetization::AdScreenPosition;
using monetization::AdsManager;

// Every Start builds a new world from `profile`, so a test can loop over cases and the event
// counts begin at zero in each pass. `profile` itself lives as long as the test: edits must come
// before StartBoth, and a later pass sees them unless they are reset.
class AppLovinAdapter : public AdsTest {
 protected:
  // Both networks started, every first load answered.
  void StartBoth(const std::string& fields = "") {
    Start(fields, RememberConsent);
    // Ten seconds, not StartUp's default six: the rewarded load goes out 5 s after the
    // interstitial one and takes another second to answer, so six would leave no margin.
    StartUp(10);
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const auto& e : events().Entries("applovin")) out.push_back(e.call);
    return out;
  }
  // A banner that is loaded but hidden has no box here, so an empty result says nothing about
  // whether one exists.
  std::vector<services::OverlayBox> Boxes(const char* service) {
    std::vector<services::OverlayBox> out;
    for (const auto& box : svc().overlays().State().boxes)
      if (box.svc == service) out.push_back(box);
    return out;
  }
  // The "ad_impression" parameters of the AppLovin reports.
  std::vector<nlohmann::ordered_json> Impressions() {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& e : events().Entries("analytics", "LogEvent"))
      if (e.args["name"] == "ad_impression" && e.args["parameters"]["ad_platform"] == "AppLovin")
        out.push_back(e.args["parameters"]);
    return out;
  }
};

// The limit is strict: 2048 MB keeps the adapter off, 2049 MB starts it.
TEST_F(AppLovinAdapter, ALowMemoryDeviceNeverStartsItAndEveryQueryAnswersNo) {
  for (const int memory : {2048, 2049}) {
    SCOPED_TRACE(memory);
    profile.device.memoryMb = memory;
    StartBoth();
    const bool started = memory > 2048;
    EXPECT_EQ(applovin().initialized(), started);
    EXPECT_EQ(Count("applovin", "InitializeSdk"), started ? 1u : 0u);
    // The larger device is there to pin the limit; the checks below hold just for an adapter that
    // was never started.
    if (started) continue;

    // Only the global consent setting has reached the SDK; the game's calls go to Admob.
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetHasUserConsent"});
    EXPECT_FALSE(applovin().HasBanner());
    EXPECT_FALSE(applovin().HasInterstitial(true));
    EXPECT_FALSE(applovin().HasRewarded(true));
    ads().ShowBanner();
    ads().HideBanner();
    ads().DestroyBanner();
    ads().ShowInterstitials([] {}, "Oven");
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetHasUserConsent"});
    EXPECT_EQ(Count("admob", "ShowInterstitialAd"), 1u);
    // A started adapter hooks these two callbacks to hear about its banner. Unset, they show that
    // nothing was wired on the small device.
    EXPECT_FALSE(ads().OnMaxBannerLoaded);
    EXPECT_FALSE(ads().OnMaxBannerFailed);
  }
}

TEST_F(AppLovinAdapter, StartUpSetsTheSdkUpThenLoadsTheBannerTheInterstitialAndLaterTheRewarded) {
  struct Case {
    const char* name;
    const char* fields;
    bool advertisingId;
    std::size_t testDevices;
    bool restricted;
  };
  for (const Case& c :
       {Case{"plain", "", true, 0, false},
        Case{"test family", R"(, "TestAds": true, "IsForFamily": true)", true, 1, true},
        Case{"test, no identifier", R"(, "TestAds": true)", false, 0, false}}) {
    SCOPED_TRACE(c.name);
    if (!c.advertisingId) profile.osBridge.advertisingId.reset();
    StartBoth(c.fields);
    profile.osBridge = {};
    ASSERT_TRUE(applovin().initialized());
    EXPECT_EQ(Count("applovin", "SetTestDeviceAdvertisingIds"), c.testDevices);
    std::vector<std::string> setup{"SetHasUserConsent"};
    if (c.testDevices > 0) setup.push_back("SetTestDeviceAdvertisingIds");
    // Test ads ask for consent as in the EEA: the form's answer comes when this launch no
    // longer waits for it, and is applied to the networks again. The loaded banner stays
    // hidden: the game wants none yet.
    const bool testForm = std::string(c.fields).find("TestAds") != std::string::npos;
    for (const char* call :
         {"SetVerboseLogging", "SetIsAgeRestrictedUser", "SetIsChildDirected",
          "SetMaxAdContentRating", "SetSdkKey", "InitializeSdk", "CreateBanner",
          "StartBannerAutoRefresh", "SetBannerExtraParameter", "SetBannerBackgroundColor",
          "LoadInterstitial", "SetHasUserConsent", "HideBanner", "LoadRewardedAd"})
      if (testForm || std::string(call) != "SetHasUserConsent") setup.push_back(call);
    EXPECT_EQ(Calls(), setup);

    const auto entry = [&](const char* call) { return events().Entries("applovin", call).at(0); };
    EXPECT_EQ(entry("SetVerboseLogging").args["verbose"], true);  // logs are on in these runs
    EXPECT_EQ(entry("SetIsAgeRestrictedUser").args["restricted"], c.restricted);
    EXPECT_EQ(entry("SetIsChildDirected").args["childDirected"], c.restricted);
    EXPECT_EQ(entry("SetMaxAdContentRating").args["rating"], c.restricted ? "G" : "");
    // Every request goes out with those settings and the consent applied before it.
    for (const char* request : {"CreateBanner", "LoadInterstitial", "LoadRewardedAd"}) {
      EXPECT_EQ(entry(request).args["isChildDirected"], c.restricted) << request;
      EXPECT_EQ(entry(request).args["isAgeRestrictedUser"], c.restricted) << request;
      EXPECT_EQ(entry(request).args["maxAdContentRating"], c.restricted ? "G" : "") << request;
      EXPECT_EQ(entry(request).args["hasUserConsent"], entry("SetHasUserConsent").args["consent"])
          << request;
    }
    EXPECT_EQ(entry("SetSdkKey").args["sdkKey"], "(set)");
    EXPECT_EQ(entry("InitializeSdk").args["adUnits"],
              (std::vector<std::string>{"max-inter", "max-rewarded", "max-banner", "max-appopen"}));
    EXPECT_EQ(entry("CreateBanner").args["adUnit"], "max-banner");
    EXPECT_EQ(entry("SetBannerExtraParameter").args["key"], "adaptive_banner");
    EXPECT_EQ(entry("SetBannerExtraParameter").args["value"], "true");
    EXPECT_EQ(entry("SetBannerBackgroundColor").args["color"], (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(entry("LoadInterstitial").args["adUnit"], "max-inter");
    EXPECT_NEAR(entry("LoadRewardedAd").t - entry("LoadInterstitial").t, 5.0, 0.05);
  }
}

TEST_F(AppLovinAdapter, AFailedLoadIsRetriedOnceTwoSecondsLater) {
  for (const char* load : {"LoadInterstitial", "LoadRewardedAd"}) {
    SCOPED_TRACE(load);
    // One format fails per pass while the other keeps filling, which lets the end of the loop show
    // that their retries are counted apart.
    const bool interstitial = std::string(load) == "LoadInterstitial";
    (interstitial ? profile.applovin.interstitial : profile.applovin.rewarded).fillRate = 0;
    StartBoth();
    // Far longer than the 3 s between the two attempts, so a third one would show up in the count.
    tw().StepSeconds(20);
    const auto loads = events().Entries("applovin", load);
    ASSERT_EQ(loads.size(), 2u);
    // Each load answers after a second; the retry follows the first failure by 2 s.
    EXPECT_NEAR(loads[1].t - loads[0].t, 1.0 + 2.0, 0.05);
    // The flag is true while a retry is still available and drops when a failure uses it up; the
    // format that loaded keeps its own.
    EXPECT_FALSE(interstitial ? applovin().reqInterstitialOnFail : applovin().reqRewardedOnFail);
    EXPECT_TRUE(interstitial ? applovin().reqRewardedOnFail : applovin().reqInterstitialOnFail);
    // Without this the second pass would run with both formats failing.
    profile.applovin = {};
  }
}

TEST_F(AppLovinAdapter, FindingAnAdReadyArmsTheRetryAgain) {
  // StartBoth would run past the first load's answer. Starting by hand lets the network drop
  // between InitializeSdk and that answer.
  Start("", RememberConsent);
  ads().Initialize_AdNetworks();
  ASSERT_TRUE(tw().StepUntil([&] { return Count("applovin", "InitializeSdk") == 1; }));
  svc().SetNetwork(false);  // the first interstitial load fails
  // The flag falls when the failure is handled, which makes this the moment the 2 s wait is
  // measured from.
  ASSERT_TRUE(tw().StepUntil([&] { return !applovin().reqInterstitialOnFail; }));
  const float failedAt = ads().Now();
  svc().SetNetwork(true);
  ASSERT_TRUE(tw().StepUntil([&] { return Count("applovin", "LoadInterstitial") == 2; }));
  EXPECT_NEAR(ads().Now() - failedAt, 2.0, 0.05);
  // Long enough for the retried load, which takes a second, to succeed.
  tw().StepSeconds(1.5);
  EXPECT_FALSE(applovin().reqInterstitialOnFail);  // a load that works re-arms nothing

  // The query has a side effect: finding the interstitial ready sets the flag again, which allows
  // one more retry after the next failure.
  EXPECT_TRUE(ads().HasInterstitial());
  EXPECT_TRUE(applovin().reqInterstitialOnFail);
  ads().ShowInterstitials([] {}, "Oven");
  ASSERT_EQ(Count("applovin", "ShowInterstitial"), 1u);
  // Cut once the ad is already showing, so that the show works and the reload after it fails.
  // Loads so far: the first and its retry; the reload makes three and its own retry four.
  svc().SetNetwork(false);
  tw().StepSeconds(4);  // hidden: the reload fails...
  EXPECT_EQ(Count("applovin", "LoadInterstitial"), 3u);
  tw().StepSeconds(2);  // ...and is retried once
  EXPECT_EQ(Count("applovin", "LoadInterstitial"), 4u);
  tw().StepSeconds(10);
  EXPECT_EQ(Count("applovin", "LoadInterstitial"), 4u);
}

TEST_F(AppLovinAdapter, AHalfBannerIs320WideAndAFullOneKeepsTheSdksWidth) {
  for (const bool half : {false, true}) {
    SCOPED_TRACE(half ? "half" : "full");
    StartBoth(half ? R"(, "BannerSize": "Half", "BannerBgColor": "#ff8000")" : "");
    const auto widths = events().Entries("applovin", "SetBannerWidth");
    ASSERT_EQ(widths.size(), half ? 1u : 0u);
    if (half) {
      EXPECT_EQ(widths[0].args["width"], 320);
      // Last of the banner's set-up.
      const auto calls = Calls();
      const auto at = std::find(calls.begin(), calls.end(), "SetBannerWidth");
      // The size check above means the call is in the list; this one keeps `at - 1` from stepping
      // before its start.
      ASSERT_NE(at, calls.begin());
      EXPECT_EQ(*(at - 1), "SetBannerBackgroundColor");
    }
    ads().ShowBanner();
    const auto boxes = Boxes("applovin");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].width, half ? 320 : services::OverlayBox::kFullWidth);
    // Green tells the colours apart: "#ff8000" has 0x80 = 128 there, while the default black has
    // 0.
    EXPECT_EQ(boxes[0].background.g, half ? 128.0f / 255.0f : 0.0f);
  }
}

TEST_F(AppLovinAdapter, ADestroyedBannerIsBuiltAgainAtTheCurrentPlace) {
  StartBoth();
  ASSERT_TRUE(applovin().HasBanner());
  ads().ShowBanner();
  auto boxes = Boxes("applovin");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].anchor, services::ScreenAnchor::Bottom);
  // A tap on it pushes the app-open timer from the SDK's thread.
  ASSERT_TRUE(svc().overlays().Click(boxes[0].id));
  tw().Step();
  EXPECT_GT(ads().AppOpenTimer.load(), ads().Now());

  ads().DestroyBanner();
  EXPECT_EQ(Count("applovin", "DestroyBanner"), 1u);
  EXPECT_FALSE(applovin().bannerCreated);
  EXPECT_TRUE(Boxes("applovin").empty());
  // Must be set before the query below, because that query creates the banner and reads the place
  // at that moment.
  ads().BannerPos = AdScreenPosition::TopLeft;
  // With no banner in existence, HasBanner makes one and answers false until it has loaded.
  // Start-up's banner and this one are the two creations counted next.
  EXPECT_FALSE(applovin().HasBanner());
  const auto created = events().Entries("applovin", "CreateBanner");
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1].args["position"], "topLeft");
  tw().StepSeconds(1.5);
  EXPECT_TRUE(applovin().HasBanner());
  EXPECT_TRUE(Boxes("applovin").empty());  // loaded while the game wants no banner
  ads().ShowBanner();
  boxes = Boxes("applovin");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].anchor, services::ScreenAnchor::TopLeft);
}

TEST_F(AppLovinAdapter, AnAnswerForADestroyedBannerIsNotTakenForTheOneMadeAfterIt) {
  // At 60 frames a second, 30 frames are 0.5 s, just short of 0.505, and 31 are about 0.517.
  profile.applovin.banner.latency = 0.505;  // a load's answer comes in its 31st frame
  for (const double fill : {1.0, 0.0}) {
    SCOPED_TRACE(fill > 0 ? "loaded" : "failed");
    profile.applovin.banner.fillRate = fill;
    StartBoth();
    int loaded = 0, failed = 0;
    // Counts and then passes the call on, so the manager still reacts. `inner` copies the old
    // callback before the assignment replaces it; calling the member itself would recurse without
    // end.
    ads().OnMaxBannerLoaded = [&, inner = ads().OnMaxBannerLoaded] {
      ++loaded;
      inner();
    };
    ads().OnMaxBannerFailed = [&, inner = ads().OnMaxBannerFailed] {
      ++failed;
      inner();
    };
    // A reference, because the counts change after this line.
    const int& answers = fill > 0 ? loaded : failed;
    // Start-up's banner was answered long ago; replacing it starts a load whose answer frame is
    // known exactly.
    ads().DestroyBanner();
    EXPECT_FALSE(applovin().HasBanner());  // makes a new one
    tw().Step(30);
    EXPECT_EQ(answers, 0);
    tw().Step();
    EXPECT_EQ(answers, 1);

    // Again, but in the frame of the answer the game moves the banner before the answer is
    // handled: it belongs to the banner taken down, not to the one made in its place.
    ads().DestroyBanner();
    EXPECT_FALSE(applovin().HasBanner());
    tw().Step(30);
    // Queued rather than called here, so that it runs inside the very frame in which the answer
    // arrives.
    monetization::ThreadDispatcher::Enqueue([this] {
      ads().RepositionBanner(AdScreenPosition::Top, AdsManager::BannerWidth::Full);
      ads().ShowBanner();
    });
    tw().Step();
    // One from start-up, two made by the HasBanner calls and one by the move.
    EXPECT_EQ(Count("applovin", "CreateBanner"), 4u);
    // Still one: the late answer neither reached the callback nor marked the new banner as loaded.
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(applovin().bannerLoaded);
    tw().Step(31);  // the new banner's own answer
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(applovin().bannerLoaded, fill > 0);
  }
}

TEST_F(AppLovinAdapter, ItsBannerTakesTheSlotFromAdmobsWhenItLoads) {
  profile.applovin.banner.latency = 20;  // still loading when the game asks for a banner
  StartBoth();
  ASSERT_FALSE(applovin().HasBanner());
  ads().ShowBanner();  // Admob's banner stands in: the first call loads it, the next shows it
  tw().StepSeconds(2);
  ads().ShowBanner();
  ASSERT_EQ(Boxes("admob").size(), 1u);
  EXPECT_TRUE(Boxes("applovin").empty());
  // The banner has been loading since start-up, so the limit of 1200 frames, or 20 s, is more than
  // the time left.
  ASSERT_TRUE(tw().StepUntil([&] { return applovin().bannerLoaded; }, 60 * 20));
  EXPECT_TRUE(Boxes("admob").empty());
  EXPECT_EQ(Boxes("applovin").size(), 1u);
}

TEST_F(AppLovinAdapter, AFailingBannerHandsTheSlotToAdmobWhileTheGameWantsOne) {
  profile.applovin.banner.fillRate = 0;
  // Short enough that another failure comes within the 8 s allowed below.
  profile.applovin.bannerRefresh = 5;
  StartBoth();
  EXPECT_FALSE(applovin().HasBanner());
  ads().ShowBanner();  // Admob's first banner only loads
  EXPECT_EQ(Count("admob", "CreateBannerView"), 1u);
  tw().StepSeconds(1.5);
  EXPECT_TRUE(Boxes("admob").empty());
  // The next failed refresh moves the banner to Admob.
  ASSERT_TRUE(tw().StepUntil([&] { return !Boxes("admob").empty(); }, 60 * 8));
  EXPECT_TRUE(Boxes("applovin").empty());
  // The game's wish for a banner survives the change of network.
  EXPECT_TRUE(ads().BannerStatus);
}

TEST_F(AppLovinAdapter, ARewardedInterstitialReportsItsPlacementThenHandsOffTheReward) {
  profile.applovin.networkName = "Lumenads";
  StartBoth();
  // Holds the number of placement reports already out at each reward. A single 1 therefore proves
  // both that the report went first and that the reward was paid once.
  std::vector<std::size_t> placementsWhenRewarded;
  ads().ShowInterstitial([&] { placementsWhenRewarded.push_back(Placements().size()); },
                         "ExtraCake");
  ASSERT_EQ(Count("applovin", "ShowInterstitial"), 1u);
  EXPECT_EQ(Count("admob", "ShowInterstitialAd"), 0u);
  tw().StepSeconds(4);
  EXPECT_EQ(Placements(), std::vector<std::string>{R"({"RewardedInt":"ExtraCake"})"});
  EXPECT_EQ(placementsWhenRewarded, std::vector<std::size_t>{1});
  // The second load is the refill after the ad closed.
  EXPECT_EQ(Count("applovin", "LoadInterstitial"), 2u);

  // The revenue is an interstitial's, named after the network that served it.
  const auto impressions = Impressions();
  ASSERT_EQ(impressions.size(), 1u);
  EXPECT_EQ(impressions[0]["ad_format"], "Applovin_Interstitial");
  EXPECT_EQ(impressions[0]["ad_unit_name"], "Interstitial_max-inter");
  EXPECT_EQ(impressions[0]["ad_source"], "Lumenads");
  const auto attribution = events().Entries("attribution", "TrackAdRevenue");
  ASSERT_EQ(attribution.size(), 1u);
  EXPECT_EQ(attribution[0].args["adRevenueNetwork"], "Lumenads");
  EXPECT_EQ(attribution[0].args["adRevenueUnit"], "max-inter");
  const auto second = events().Entries("second_analytics", "ReportAdRevenue");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].args["adType"], "Interstitial");
  // This report lower-cases the placement, while the placement event above keeps "ExtraCake" as
  // given.
  EXPECT_EQ(second[0].args["placement"], "extracake");
}

TEST_F(AppLovinAdapter, ItsRewardedAdIsShownBeforeAdmobsAndPaysOnlyWhenWatched) {
  for (const bool earn : {true, false}) {
    SCOPED_TRACE(earn ? "watched" : "closed early");
    profile.applovin.earnReward = earn;
    StartBoth();
    ASSERT_TRUE(admob().HasRewarded(false));
    ASSERT_TRUE(applovin().HasRewarded(false));
    int rewards = 0;
    ads().ShowRewarded([&] { ++rewards; }, "Sprinkles");
    EXPECT_EQ(Count("applovin", "ShowRewardedAd"), 1u);
    EXPECT_EQ(Count("admob", "ShowRewardedAd"), 0u);
    EXPECT_TRUE(admob().HasRewarded(false));
    tw().StepSeconds(4);
    EXPECT_EQ(rewards, earn ? 1 : 0);
    // The placement is reported even when the player closes early and earns nothing.
    EXPECT_EQ(Placements(), std::vector<std::string>{R"({"Rewarded":"Sprinkles"})"});
    EXPECT_EQ(Count("applovin", "LoadRewardedAd"), 2u);
    const auto impressions = Impressions();
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0]["ad_format"], "Applovin_Rewarded");
    EXPECT_EQ(impressions[0]["ad_unit_name"], "Rewarded_max-rewarded");
    profile.applovin = {};
  }
}

TEST_F(AppLovinAdapter, ItsInterstitialIsShownBeforeAdmobsWhichStaysLoaded) {
  StartBoth();
  ASSERT_TRUE(admob().HasInterstitial(false));
  ASSERT_TRUE(applovin().HasInterstitial(false));
  int closed = 0;
  ads().ShowInterstitials([&] { ++closed; }, "Oven");
  EXPECT_EQ(Count("applovin", "ShowInterstitial"), 1u);
  EXPECT_EQ(Count("admob", "ShowInterstitialAd"), 0u);
  // Admob's ad was not used up, so it remains available as the fallback.
  EXPECT_TRUE(admob().HasInterstitial(false));
  tw().StepSeconds(4);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Placements(), std::vector<std::string>{R"({"Interstitial":"Oven"})"});
}

}  // namespace
