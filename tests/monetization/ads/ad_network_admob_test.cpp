// The Admob adapter as the game drives it through the ads manager: start-up, banners and the
// MREC, interstitials and rewarded ads with their reloads, app-open ads with their skip and
// request limits, the consent extra on every load and the revenue each format reports.
#include "monetization/ads/ad_network_admob.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/monetization/ads/ads_fixture.h"

namespace {

using ads_test::AdsTest;
using ads_test::RememberConsent;

class AdmobAdapter : public AdsTest {
 protected:
  // A 2 GB device: AppLovin stays off, so every ad comes from Admob.
  void StartAdmobOnly(const std::string& fields = "") {
    profile.device.memoryMb = 2048;
    Start(fields, RememberConsent);
    StartUp(10);
  }
  // The app goes to the background and comes back, as the SDK's notifier reports it.
  void BackToTheGame() {
    tw()->SetApplicationPaused(true);
    tw().Step();
    tw()->SetApplicationPaused(false);
    tw().Step(3);
  }
  std::vector<services::OverlayBox> Boxes(const std::string& format) {
    std::vector<services::OverlayBox> out;
    for (const auto& box : svc().overlays().State().boxes)
      if (box.svc == "admob" && box.format == format) out.push_back(box);
    return out;
  }
  // The "ad_impression" events as "ad_format ad_unit_name".
  std::vector<std::string> Impressions() {
    std::vector<std::string> out;
    for (const auto& e : events().Entries("analytics", "LogEvent"))
      if (e.args["name"] == "ad_impression")
        out.push_back(e.args["parameters"]["ad_format"].get<std::string>() + " " +
                      e.args["parameters"]["ad_unit_name"].get<std::string>());
    return out;
  }
};

TEST_F(AdmobAdapter, StartUpConfiguresTheSdkAndLoadsTheFullScreenFormats) {
  struct Case {
    const char* fields;
    bool family;
    const char* interUnit;
  };
  for (const Case& c :
       {Case{"", false, "admob-inter"}, Case{R"(, "IsForFamily": true)", true, "admob-inter"},
        Case{R"(, "TestAds": true)", false, "ca-app-pub-3940256099942544/1033173712"}}) {
    SCOPED_TRACE(c.fields);
    Start(c.fields, RememberConsent);
    StartUp(10);
    ASSERT_TRUE(admob().initialized());
    const auto tags = events().Entries("admob", "SetTagForUnderAgeOfConsent");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].args["tag"], c.family);
    const auto childDirected = events().Entries("admob", "SetTagForChildDirectedTreatment");
    ASSERT_EQ(childDirected.size(), 1u);
    EXPECT_EQ(childDirected[0].args["tag"], c.family);
    const auto rating = events().Entries("admob", "SetMaxAdContentRating");
    ASSERT_EQ(rating.size(), 1u);
    EXPECT_EQ(rating[0].args["rating"], c.family ? "G" : "");
    const auto relay = events().Entries("admob", "SetRaiseAdEventsOnMainThread");
    ASSERT_EQ(relay.size(), 1u);
    EXPECT_EQ(relay[0].args["onMainThread"], false);

    // A family game never asks for an app-open ad; the others ask once, in landscape.
    const auto appOpen = events().Entries("admob", "LoadAppOpenAd");
    ASSERT_EQ(appOpen.size(), c.family ? 0u : 1u);
    if (!c.family) {
      EXPECT_EQ(appOpen[0].args["orientation"], "landscapeLeft");
    }
    const auto inter = events().Entries("admob", "LoadInterstitialAd");
    ASSERT_EQ(inter.size(), 1u);
    EXPECT_EQ(inter[0].args["adUnit"], c.interUnit);
    // The request goes out with the configuration set before it.
    EXPECT_EQ(inter[0].args["tagForChildDirectedTreatment"], c.family);
    EXPECT_EQ(inter[0].args["tagForUnderAgeOfConsent"], c.family);
    EXPECT_EQ(inter[0].args["maxAdContentRating"], c.family ? "G" : "");
    // The first rewarded ad is asked for 6 s after the interstitial.
    const auto rewarded = events().Entries("admob", "LoadRewardedAd");
    ASSERT_EQ(rewarded.size(), 1u);
    EXPECT_NEAR(rewarded[0].t - inter[0].t, 6.0, 0.05);
    // Banners and the MREC wait for the game to ask.
    EXPECT_EQ(Count("admob", "CreateBannerView"), 0u);
  }
}

TEST_F(AdmobAdapter, TheFirstBannerRequestOnlyLoadsItAndTheNextOneShowsIt) {
  struct Case {
    const char* fields;
    int width;
  };
  for (const Case& c :
       {Case{"", services::AdSize::kFullWidth}, Case{R"(, "BannerSize": "Half")", 320}}) {
    SCOPED_TRACE(c.fields);
    StartAdmobOnly(c.fields);
    ads().ShowBanner();
    const auto created = events().Entries("admob", "CreateBannerView");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args["adUnit"], "admob-banner");
    EXPECT_EQ(created[0].args["width"], c.width);
    EXPECT_EQ(created[0].args["position"], "bottom");
    tw().StepSeconds(1.5);
    EXPECT_TRUE(admob().BannerStatusAdombIsloaded);
    EXPECT_FALSE(admob().BannerStatus);
    EXPECT_TRUE(Boxes("banner").empty());

    ads().ShowBanner();
    EXPECT_EQ(Count("admob", "CreateBannerView"), 1u);
    EXPECT_TRUE(admob().BannerStatus);
    const auto boxes = Boxes("banner");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].width, c.width);
    EXPECT_EQ(boxes[0].anchor, services::ScreenAnchor::Bottom);

    // A tap on the banner pushes the app-open timer at once, from the SDK's thread.
    ASSERT_TRUE(svc().overlays().Click(boxes[0].id));
    tw().Step();
    EXPECT_GT(ads().AppOpenTimer.load(), ads().Now());
    tw().Step();
    EXPECT_EQ(Impressions(), std::vector<std::string>{"Admob_Banner Banner_admob-banner"});
  }
}

TEST_F(AdmobAdapter, ABannerThatFailsToLoadIsDroppedAndTheNextRequestLoadsAFreshOne) {
  StartAdmobOnly();
  ads().ShowBanner();
  tw().StepSeconds(1.5);
  ads().ShowBanner();
  ASSERT_EQ(Boxes("banner").size(), 1u);
  // Taken down by the game: the loaded flag stays as it was.
  ads().DestroyBanner();
  EXPECT_FALSE(admob().bannerView);
  EXPECT_TRUE(admob().BannerStatusAdombIsloaded);

  svc().SetNetwork(false);
  ads().ShowBanner();
  ASSERT_EQ(Count("admob", "CreateBannerView"), 2u);
  tw().StepSeconds(1.5);
  EXPECT_FALSE(admob().BannerStatusAdombIsloaded);
  EXPECT_FALSE(admob().bannerView);
  EXPECT_EQ(Count("admob", "DestroyBannerView"), 2u);
  EXPECT_TRUE(Boxes("banner").empty());

  svc().SetNetwork(true);
  ads().ShowBanner();
  EXPECT_EQ(Count("admob", "CreateBannerView"), 3u);
  tw().StepSeconds(1.5);
  EXPECT_TRUE(admob().BannerStatusAdombIsloaded);
  ASSERT_TRUE(admob().bannerView);
}

TEST_F(AdmobAdapter, TheMrecShowsWhileWantedAndAFailureClearsTheWish) {
  for (const double fill : {1.0, 0.0}) {
    SCOPED_TRACE(fill);
    profile.admob.mrec.fillRate = fill;
    StartAdmobOnly();
    ads().ShowMREC();
    const auto created = events().Entries("admob", "CreateBannerView");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args["adUnit"], "admob-mrec");
    EXPECT_EQ(created[0].args["width"], 300);
    EXPECT_EQ(created[0].args["height"], 250);
    EXPECT_EQ(created[0].args["position"], "bottomLeft");
    tw().StepSeconds(1.5);
    if (fill > 0) {
      EXPECT_TRUE(ads().MrecStatus);
      EXPECT_EQ(Boxes("mrec").size(), 1u);
      EXPECT_EQ(Impressions(), std::vector<std::string>{"Admob_MREC MREC_admob-mrec"});
      ads().HideMREC();
      EXPECT_TRUE(Boxes("mrec").empty());
      ads().ShowMREC();  // the same view comes back
      EXPECT_EQ(Boxes("mrec").size(), 1u);
      EXPECT_EQ(Count("admob", "CreateBannerView"), 1u);
    } else {
      EXPECT_FALSE(ads().MrecStatus);
      EXPECT_FALSE(admob().mrecView);
      EXPECT_TRUE(Boxes("mrec").empty());
    }
  }
}

TEST_F(AdmobAdapter, EveryInterstitialRequestWithNothingReadyStartsANewLoad) {
  profile.admob.interstitial.fillRate = 0;
  StartAdmobOnly();
  ASSERT_EQ(Count("admob", "LoadInterstitialAd"), 1u);
  EXPECT_FALSE(ads().HasInterstitial());  // a question alone starts nothing
  EXPECT_EQ(Count("admob", "LoadInterstitialAd"), 1u);
  for (int i = 0; i < 3; ++i) ads().ShowInterstitials([] {}, "Oven");
  EXPECT_EQ(Count("admob", "LoadInterstitialAd"), 4u);
  tw().StepSeconds(2);
  EXPECT_EQ(Count("admob", "ShowInterstitialAd"), 0u);
  EXPECT_FALSE(admob().interstitialAd);
}

TEST_F(AdmobAdapter, ClosingAnInterstitialHandsOffItsCallbacksBeforeTheNextLoad) {
  struct Case {
    bool rewardedInt;
    const char* placement;
  };
  for (const Case& c :
       {Case{false, R"({"Interstitial":"Oven"})"}, Case{true, R"({"RewardedInt":"ExtraCake"})"}}) {
    SCOPED_TRACE(c.placement);
    StartAdmobOnly();
    ASSERT_TRUE(admob().HasInterstitial(false));
    std::vector<std::size_t> loadsWhenHandedOff;
    auto handOff = [&] { loadsWhenHandedOff.push_back(Count("admob", "LoadInterstitialAd")); };
    if (c.rewardedInt)
      ads().ShowInterstitial(handOff, "ExtraCake");
    else
      ads().ShowInterstitials(handOff, "Oven");
    EXPECT_EQ(Count("admob", "ShowInterstitialAd"), 1u);
    tw().StepSeconds(1);
    EXPECT_TRUE(loadsWhenHandedOff.empty());  // still on screen
    // The impression counts as the kind of break it is; the revenue is an interstitial's.
    EXPECT_EQ(Placements(), std::vector<std::string>{c.placement});
    EXPECT_EQ(Impressions(),
              std::vector<std::string>{"Admob_Interstitial Interstitial_admob-inter"});
    const auto revenue = events().Entries("second_analytics", "ReportAdRevenue");
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0].args["adType"], "Interstitial");
    EXPECT_EQ(revenue[0].args["placement"], c.rewardedInt ? "extracake" : "oven");

    tw().StepSeconds(3);  // closed
    EXPECT_EQ(loadsWhenHandedOff, std::vector<std::size_t>{1});
    EXPECT_EQ(Count("admob", "LoadInterstitialAd"), 2u);
    EXPECT_EQ(ads().InterstitialType(), monetization::AdFormat::Interstitial);
    tw().StepSeconds(1.5);
    EXPECT_TRUE(admob().HasInterstitial(false));
  }
}

TEST_F(AdmobAdapter, ARewardedAdPaysOnlyWhenWatchedAndTheNextOneIsRequestedEitherWay) {
  for (const bool earn : {true, false}) {
    SCOPED_TRACE(earn ? "watched" : "closed early");
    profile.admob.earnReward = earn;
    StartAdmobOnly();
    ASSERT_TRUE(admob().HasRewarded(false));
    int rewards = 0;
    ads().ShowRewarded([&] { ++rewards; }, "Sprinkles");
    EXPECT_EQ(Count("admob", "ShowRewardedAd"), 1u);
    tw().StepSeconds(4);
    EXPECT_EQ(rewards, earn ? 1 : 0);
    // An unearned reward stays pending for the next hand-off.
    EXPECT_EQ(static_cast<bool>(ads().OnRewardComplete), !earn);
    EXPECT_EQ(Count("admob", "LoadRewardedAd"), 2u);
    EXPECT_EQ(Placements(), std::vector<std::string>{R"({"Rewarded":"Sprinkles"})"});
    EXPECT_EQ(Impressions(), std::vector<std::string>{"Admob_Rewarded Rewarded_admob-rewarded"});
    tw().StepSeconds(1.5);
    EXPECT_TRUE(admob().HasRewarded(false));
  }
}

TEST_F(AdmobAdapter, AnAppOpenAdIsSkippedOnceAfterTheFlagIsClearedThenShown) {
  StartAdmobOnly();  // AppOpenFirstTime starts false
  ASSERT_TRUE(admob().appOpenAd);
  BackToTheGame();
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 0u);
  EXPECT_TRUE(ads().AppOpenFirstTime);
  EXPECT_TRUE(admob().appOpenAd);
  tw().StepSeconds(1.1);  // past the app-open pacing
  BackToTheGame();
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 1u);
}

TEST_F(AdmobAdapter, AnOpenAppOpenAdHidesTheBannersUntilItClosesThenTheNextOneLoads) {
  StartAdmobOnly(R"(, "AppOpenFirstTime": true)");
  tw().LoadSceneText("HomePage", R"({"objects": [{"id": "home", "name": "Home"}]})");
  int completed = 0;  // what the game manager passes on to its handlers
  auto ticket = monetization::AdNetworkAdmob::AppOpenCompleted.Subscribe([&] { ++completed; });
  ads().ShowBanner();
  tw().StepSeconds(1.5);
  ads().ShowBanner();
  ASSERT_EQ(Boxes("banner").size(), 1u);

  BackToTheGame();
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 1u);
  EXPECT_TRUE(admob().m_IsShowingAppOpenAd);
  EXPECT_TRUE(Boxes("banner").empty());
  EXPECT_TRUE(ads().BannerWasActive);
  EXPECT_FALSE(ads().BannerStatus);
  tw().StepSeconds(1.1);
  BackToTheGame();  // no second ad over the first
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 1u);

  tw().StepSeconds(2);  // the player closes it after 3 s
  EXPECT_FALSE(admob().m_IsShowingAppOpenAd);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(ads().BannerStatus);
  EXPECT_EQ(Boxes("banner").size(), 1u);
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 2u);

  const auto revenue = events().Entries("second_analytics", "ReportAdRevenue");
  ASSERT_FALSE(revenue.empty());
  EXPECT_EQ(revenue.back().args["adType"], "Other");
  EXPECT_FALSE(revenue.back().args.contains("placement"));
  EXPECT_EQ(Impressions().back(), "Admob_AppOpen AppOpen_admob-appopen");
  ticket.Leave();
}

// Back in the game while an interstitial is still up: the app-open ad cannot show over it. It
// is dropped without a new load of its own; the next attempt with nothing loaded starts one.
TEST_F(AdmobAdapter, AnAppOpenAdThatFailsToShowIsDroppedAndTheNextAttemptLoadsAnother) {
  StartAdmobOnly(R"(, "AppOpenFirstTime": true)");
  ASSERT_TRUE(admob().appOpenAd);
  ads().ShowInterstitials([] {}, "Oven");
  ASSERT_EQ(Count("admob", "ShowInterstitialAd"), 1u);
  tw().StepSeconds(1.1);  // past the app-open pacing, the interstitial still on screen
  BackToTheGame();
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 1u);
  EXPECT_FALSE(admob().appOpenAd);
  EXPECT_EQ(Count("admob", "DestroyAppOpenAd"), 1u);
  EXPECT_FALSE(admob().m_IsShowingAppOpenAd);
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 1u);

  tw().StepSeconds(4);  // the interstitial has closed
  BackToTheGame();
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 2u);
  EXPECT_EQ(admob().RequestCount, 1);
  tw().StepSeconds(1.5);
  EXPECT_TRUE(admob().appOpenAd);
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 1u);
}

TEST_F(AdmobAdapter, AnArmedAppOpenAdShowsAsSoonAsItLoadsAndOnlyOnce) {
  Start(R"(, "AppOpenFirstTime": true)", [](engine::PrefStore& prefs) {
    RememberConsent(prefs);
    prefs.SetInt("FirstLaunch", 1);  // not the first launch: the auto-show is taken
  });
  ads().SetAppOpenAutoShow(true);
  ASSERT_TRUE(admob().ShowAppOpenOnLoad);
  StartUp(3);
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 1u);
  EXPECT_FALSE(admob().ShowAppOpenOnLoad);
  tw().StepSeconds(10);  // closed and loaded again, but not shown again
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 2u);
  EXPECT_TRUE(admob().appOpenAd);
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 1u);
}

TEST_F(AdmobAdapter, WithoutAnAppOpenAdAtMostTwoMoreLoadsAreStarted) {
  profile.admob.appOpen.fillRate = 0;
  profile.admob.appOpen.latency = 3;
  StartAdmobOnly();
  ASSERT_EQ(Count("admob", "LoadAppOpenAd"), 1u);  // the start-up request, failed
  ASSERT_FALSE(admob().LoadingAppOpen);

  BackToTheGame();
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 2u);
  EXPECT_TRUE(admob().LoadingAppOpen);
  tw().StepSeconds(1.1);
  BackToTheGame();  // that load is still out: nothing more
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 2u);
  EXPECT_EQ(admob().RequestCount, 1);

  for (int i = 0; i < 3; ++i) {
    tw().StepSeconds(3.5);
    BackToTheGame();
  }
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 3u);
  EXPECT_EQ(admob().RequestCount, 4);
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 0u);
}

TEST_F(AdmobAdapter, EveryLoadCarriesTheConsentOfItsMoment) {
  profile.admob.interstitial.fillRate = 0;
  StartAdmobOnly();
  auto npaOfLoads = [&](const char* call) {
    std::vector<std::string> out;
    for (const auto& e : events().Entries("admob", call)) out.push_back(e.args["extras"]["npa"]);
    return out;
  };
  // Consent absent counts as personalised.
  EXPECT_EQ(npaOfLoads("LoadInterstitialAd"), std::vector<std::string>{"0"});
  EXPECT_EQ(npaOfLoads("LoadAppOpenAd"), std::vector<std::string>{"0"});
  EXPECT_EQ(npaOfLoads("LoadRewardedAd"), std::vector<std::string>{"0"});

  tw()->prefs().SetInt("UMP_isPersonalized", 0);
  ads().ShowInterstitials([] {}, "Oven");
  ads().ShowBanner();
  tw()->prefs().SetInt("UMP_isPersonalized", 1);
  ads().ShowInterstitials([] {}, "Oven");
  ads().ShowMREC();
  EXPECT_EQ(npaOfLoads("LoadInterstitialAd"), (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(npaOfLoads("LoadBannerView"), (std::vector<std::string>{"1", "0"}));
}

}  // namespace
