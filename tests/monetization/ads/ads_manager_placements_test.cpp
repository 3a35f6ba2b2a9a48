// The ads manager once started: which network shows each ad, the two pacing timers, the reward
// hand-off, banners and the MREC, app-open attempts, consent settings, links and the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/firebase_manager.h"
#include "tests/monetization/ads/ads_fixture.h"

namespace {

using ads_test::AdsTest;
using ads_test::RememberConsent;
using monetization::AdFormat;
using monetization::AdScreenPosition;
using monetization::AdsManager;
using services::MaxBannerPosition;

// Each call to Start builds a new world from profile, with its own event log. The looping tests
// below rely on this: they edit profile, start again, and count calls from zero in every round.
class Placements : public AdsTest {
 protected:
  // Both networks started and holding an interstitial and a rewarded ad.
  void StartReady(const std::string& fields = "") {
    // The remembered consent keeps start-up from waiting for a form. The 10 s then cover the
    // rewarded ad, which AppLovin requests about 5 s after its interstitial.
    Start(fields, RememberConsent);
    StartUp(10);
  }
  // The remote configuration's pause after a full-screen ad (the shipped one is longer).
  void RemoteInterstitialDelay(int seconds) {
    // The profile is used when Start builds the services, so this has to be called before
    // StartReady. It changes one key and leaves the rest of the payload as it was.
    profile.remoteConfig.payload["AdsSettings"]["NextInterstitialDelay"] = seconds;
  }
  // Counts interstitial shows on either network, so a test about pacing need not care which one
  // served the ad. Rewarded and app-open shows are not included.
  std::size_t Shown() {
    return Count("applovin", "ShowInterstitial") + Count("admob", "ShowInterstitialAd");
  }
  std::vector<std::string> Placed() {
    std::vector<std::string> out;
    // Drops the reports whose JSON mentions Monetization. Unlike Placements(), this does not
    // select by event name, so an unexpected custom event would also break the comparisons made
    // with this list.
    for (const auto& json : CustomEvents())
      if (json.find("Monetization") == std::string::npos) out.push_back(json);
    return out;
  }
};

TEST_F(Placements, InterstitialBreaksArePacedByTheDelayAfterEachShow) {
  RemoteInterstitialDelay(20);
  StartReady();
  ASSERT_TRUE(ads().HasInterstitial());
  int closed = 0;
  ads().ShowInterstitials([&] { ++closed; }, "Oven");
  // AppLovin is asked first; Admob's ad stays loaded.
  EXPECT_EQ(Count("applovin", "ShowInterstitial"), 1u);
  EXPECT_EQ(Count("admob", "ShowInterstitialAd"), 0u);
  EXPECT_TRUE(admob().HasInterstitial(false));
  // The two queries part here. HasInterstitial respects the pause that has just begun, while
  // HasInterstitialFixed looks past it and finds Admob's loaded ad.
  EXPECT_FALSE(ads().HasInterstitial());
  EXPECT_TRUE(ads().HasInterstitialFixed());
  tw().StepSeconds(4);  // the player closes it after 3 s
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Placed(), std::vector<std::string>{R"({"Interstitial":"Oven"})"});

  tw().StepSeconds(6);  // 10 s after the show
  ads().ShowInterstitials([&] { ++closed; }, "Oven");
  EXPECT_EQ(Shown(), 1u);
  tw().StepSeconds(11);  // 21 s after the show
  EXPECT_TRUE(ads().HasInterstitial());
  // The pause runs from the show and not from the close about 3 s later: at 21 s it is over,
  // whereas 20 s counted from the close would last until about 23 s.
  ads().ShowInterstitials([&] { ++closed; }, "Oven");
  EXPECT_EQ(Shown(), 2u);
  tw().StepSeconds(4);
  EXPECT_EQ(closed, 2);  // the call made while paced was replaced before anything closed
}

TEST_F(Placements, ARewardedAdHoldsBackInterstitialsForTheDelay) {
  RemoteInterstitialDelay(20);
  StartReady();
  int rewards = 0;
  ads().ShowRewarded([&] { ++rewards; }, "Sprinkles");
  EXPECT_EQ(Count("applovin", "ShowRewardedAd"), 1u);
  // Taken before any stepping, because the pause is measured from the moment the rewarded ad is
  // shown.
  const float shownAt = ads().Now();
  tw().StepSeconds(5);
  EXPECT_EQ(rewards, 1);
  // Both networks hold an interstitial by now, so a count of zero comes from the pause and not
  // from a lack of ads.
  ads().ShowInterstitials([] {}, "Oven");
  EXPECT_EQ(Shown(), 0u);
  EXPECT_FALSE(ads().HasInterstitial());
  // About 5 s have gone by, so this steps roughly 15.1 s more. The extra 0.1 s puts the check just
  // past the 20 s boundary instead of on it.
  tw().StepSeconds(shownAt + 20.1 - ads().Now());
  EXPECT_TRUE(ads().HasInterstitial());
  // The refused break leaves no placement report, so the rewarded ad's is the only one.
  EXPECT_EQ(Placed(), std::vector<std::string>{R"({"Rewarded":"Sprinkles"})"});
}

TEST_F(Placements, TheRewardedInterstitialIgnoresPacingAndIsReportedAsRewardedInt) {
  StartReady();
  ads().ShowInterstitials([] {}, "Oven");
  // Long enough for the ad to close and the next to load, yet still inside the shipped pause: an
  // ordinary break would be refused here.
  tw().StepSeconds(5);
  int rewards = 0;
  ads().ShowInterstitial([&] { ++rewards; }, "ExtraCake");
  // The type is set by the call and falls back to Interstitial after the hand-off. If it stayed at
  // RewardedInt, the next ordinary break would be reported under the wrong label.
  EXPECT_EQ(ads().InterstitialType(), AdFormat::RewardedInt);
  EXPECT_EQ(Shown(), 2u);
  tw().StepSeconds(4);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(ads().InterstitialType(), AdFormat::Interstitial);
  EXPECT_EQ(Placed(), (std::vector<std::string>{R"({"Interstitial":"Oven"})",
                                                R"({"RewardedInt":"ExtraCake"})"}));
}

TEST_F(Placements, ACallWithNothingReadyStaysPendingUntilTheNextHandOff) {
  // A fill rate of 0 makes every interstitial load fail on both networks, while the rewarded ads
  // still load and can trigger the hand-off later.
  profile.applovin.interstitial.fillRate = 0;
  profile.admob.interstitial.fillRate = 0;
  StartReady();
  std::vector<std::string> ran;
  ads().ShowInterstitials([&] { ran.push_back("break"); }, "Oven");
  EXPECT_EQ(Shown(), 0u);
  tw().StepSeconds(1);
  EXPECT_TRUE(ran.empty());
  // A rewarded ad replaces the reward callback but leaves the break's callback: both run when
  // the reward is earned, the reward first.
  ads().ShowRewarded([&] { ran.push_back("reward"); }, "Sprinkles");
  tw().StepSeconds(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"reward", "break"}));
  // The hand-off has cleared both callbacks, so invoking it again finds nothing to run and the
  // list stays at two entries.
  ads().InvokeReward();
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(Placements, AHandOffThatThrowsIsLoggedAndNeverPaysOutTwice) {
  StartReady();
  int rewards = 0;
  ads().ShowRewarded(
      [&] {
        // Counted before the throw, so a second run of this handler would show up as 2 even though
        // it never finishes.
        ++rewards;
        throw std::runtime_error("the prize shelf fell over");
      },
      "Sprinkles");
  tw().StepSeconds(5);
  EXPECT_EQ(rewards, 1);
  // The exception is caught at the hand-off and its text logged; it does not escape into the frame
  // that runs the callback.
  EXPECT_TRUE(tw()->log().Contains("the prize shelf fell over"));
  // A handler that threw is dropped like one that succeeded. Were it kept for another try, this
  // call would pay the reward a second time.
  ads().InvokeReward();
  EXPECT_EQ(rewards, 1);

  // The game goes on: the ad closed, the next one loaded, and it pays its own handler.
  EXPECT_TRUE(svc().overlays().State().sheets.empty());
  ASSERT_TRUE(ads().HasRewarded());
  int later = 0;
  ads().ShowRewarded([&] { ++later; }, "Sprinkles");
  tw().StepSeconds(5);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(Count("applovin", "ShowRewardedAd"), 2u);
}

TEST_F(Placements, EveryFullScreenShowPushesTheAppOpenTimer) {
  struct Case {
    const char* name;
    bool applovin;  // AppLovin has its ads; otherwise only Admob does
    bool rewarded;
    const char* service;
    const char* call;
  };
  for (const Case& c : {Case{"AppLovin interstitial", true, false, "applovin", "ShowInterstitial"},
                        Case{"AppLovin rewarded", true, true, "applovin", "ShowRewardedAd"},
                        Case{"Admob interstitial", false, false, "admob", "ShowInterstitialAd"},
                        Case{"Admob rewarded", false, true, "admob", "ShowRewardedAd"}}) {
    SCOPED_TRACE(c.name);
    // The bool becomes a fill rate of 1 or 0. With 0 AppLovin has nothing to offer, and the same
    // call falls through to Admob.
    profile.applovin.interstitial.fillRate = profile.applovin.rewarded.fillRate = c.applovin;
    StartReady();
    // Cleared so that a push made earlier, during start-up, cannot satisfy the check below.
    ads().AppOpenTimer = 0;
    if (c.rewarded)
      ads().ShowRewarded([] {}, "Sprinkles");
    else
      ads().ShowInterstitials([] {}, "Oven");
    ASSERT_EQ(Count(c.service, c.call), 1u);
    // No frame is stepped between the show and this line, so Now() is still the time of the show.
    // The timer is therefore pushed by the show itself and not when the ad closes.
    EXPECT_FLOAT_EQ(ads().AppOpenTimer.load(), ads().Now() + ads().NextAppOpenDelay);
  }
}

TEST_F(Placements, ReadinessQueriesAskBothNetworksWithoutStartingLoads) {
  struct Case {
    const char* name;
    double applovinInterstitial, applovinRewarded, admobInterstitial, admobRewarded;
    bool hasRewarded, hasAnyRewarded;
  };
  // AppLovin's interstitial counts as a rewarded offer; Admob's does not.
  for (const Case& c : {Case{"nothing", 0, 0, 0, 0, false, false},
                        Case{"an Admob interstitial", 0, 0, 1, 0, false, false},
                        Case{"an AppLovin interstitial", 1, 0, 0, 0, false, true},
                        Case{"an AppLovin rewarded", 0, 1, 0, 0, true, true},
                        Case{"an Admob rewarded", 0, 0, 0, 1, true, true}}) {
    SCOPED_TRACE(c.name);
    profile.applovin.interstitial.fillRate = c.applovinInterstitial;
    profile.applovin.rewarded.fillRate = c.applovinRewarded;
    profile.admob.interstitial.fillRate = c.admobInterstitial;
    profile.admob.rewarded.fillRate = c.admobRewarded;
    StartReady();
    // Despite its name this is the size of the whole event log, so the check after the queries
    // rules out any logged service call and not just loads. AppLovin's HasBanner differs: asking
    // it creates a missing banner.
    const std::size_t loads = events().Entries().size();
    EXPECT_EQ(ads().HasRewarded(), c.hasRewarded);
    EXPECT_EQ(ads().HasAnyRewarded(), c.hasAnyRewarded);
    EXPECT_EQ(events().Entries().size(), loads);
  }
}

TEST_F(Placements, ResettingTheInterstitialTimeLetsTheNextBreakShowAtOnce) {
  StartReady();
  ads().ShowInterstitials([] {}, "Oven");
  tw().StepSeconds(5);  // closed; both networks hold an interstitial again
  // An ad is loaded but HasInterstitial still says no, which leaves the timer as the one thing in
  // the way before it is reset.
  ASSERT_TRUE(ads().HasInterstitialFixed());
  EXPECT_FALSE(ads().HasInterstitial());
  ads().ResetInterstitialTime();
  EXPECT_EQ(ads().InterstitialTimer, 0);
  EXPECT_TRUE(ads().HasInterstitial());
  ads().ShowInterstitials([] {}, "Oven");
  EXPECT_EQ(Shown(), 2u);
}

TEST_F(Placements, ARewardedAdOfflineOnlySaysSo) {
  StartReady();
  // The network goes down after the ads have loaded, so the refusal is due to the connection and
  // not to a missing ad.
  svc().SetNetwork(false);
  bool rewarded = false;
  ads().ShowRewarded([&] { rewarded = true; }, "Sprinkles");
  EXPECT_EQ(Count("applovin", "ShowRewardedAd") + Count("admob", "ShowRewardedAd"), 0u);
  const auto toasts = events().Entries("os", "ShowToast");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].args["message"], "Sorry, No Internet Connection!");
  EXPECT_EQ(toasts[0].args["long"], true);
  // The callback is not kept, unlike that of a break with nothing ready. A later hand-off
  // therefore cannot pay for an ad the player never saw.
  EXPECT_FALSE(ads().OnRewardComplete);
  EXPECT_FALSE(rewarded);
}

TEST_F(Placements, AppOpenAttemptsPassTheirGateAtMostOnceASecond) {
  StartReady(R"(, "AppOpenFirstTime": true)");
  ASSERT_TRUE(admob().appOpenAd);
  // Back to the foreground twice in one frame: one attempt shows the ad.
  ads().OnAppStateChanged(services::AppState::Foreground);
  ads().OnAppStateChanged(services::AppState::Foreground);
  // Going to the background starts no attempt, so the count below stays at one.
  ads().OnAppStateChanged(services::AppState::Background);
  tw().Step();
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 1u);
  // The wait also carries the test past the one-second gate, which would otherwise refuse the next
  // attempt.
  tw().StepSeconds(4);  // closed; the next one loads
  // Through the app really going away and coming back.
  tw()->SetApplicationPaused(true);
  tw().Step();
  tw()->SetApplicationPaused(false);
  tw().Step(3);
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 2u);
}

TEST_F(Placements, AFamilyGameNeverShowsAnAppOpenAd) {
  // AppOpenFirstTime is on as in the test above, where the ad does show, so the family setting
  // alone makes the difference.
  StartReady(R"(, "IsForFamily": true, "AppOpenFirstTime": true)");
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 0u);
  ads().OnAppStateChanged(services::AppState::Foreground);
  tw().Step();
  EXPECT_EQ(Count("admob", "ShowAppOpenAd"), 0u);
  // Checked again after the attempt, because an attempt that finds no ad must not start a load
  // either.
  EXPECT_EQ(Count("admob", "LoadAppOpenAd"), 0u);
}

TEST_F(Placements, TheFirstLaunchIgnoresTheSplashScreensAutoShowWhenSkipping) {
  struct Case {
    bool skip;
    bool firstLaunch;
    bool applied;
  };
  for (const Case& c :
       {Case{true, true, false}, Case{true, false, true}, Case{false, true, true}}) {
    SCOPED_TRACE(std::string(c.skip ? "skip" : "no skip") + (c.firstLaunch ? ", first" : ""));
    // Empty fields leave SkipFirstAppopen at its default, which is on. The preference has to be
    // written before the scene loads, as on a device that has run the game before.
    Start(c.skip ? "" : R"(, "SkipFirstAppopen": false)", [&](engine::PrefStore& prefs) {
      if (!c.firstLaunch) prefs.SetInt("FirstLaunch", 1);
    });
    ads().SetAppOpenAutoShow(true);
    EXPECT_EQ(admob().ShowAppOpenOnLoad, c.applied);
    // The first call leaves the mark whether or not its request was applied, so the skip cannot
    // repeat on a later launch.
    EXPECT_EQ(tw()->prefs().GetInt("FirstLaunch", 0), 1);
    ads().SetAppOpenAutoShow(false);  // only the very first call is the first launch
    EXPECT_FALSE(admob().ShowAppOpenOnLoad);
  }
}

TEST_F(Placements, BannersComeFromAppLovinFirstAndMoveWithTheirSettings) {
  StartReady();
  ASSERT_TRUE(applovin().HasBanner());
  ads().ShowBanner();
  EXPECT_TRUE(ads().BannerStatus);
  EXPECT_EQ(Count("applovin", "ShowBanner"), 1u);
  EXPECT_EQ(Count("admob", "CreateBannerView"), 0u);

  // The same place and width change nothing; a new place takes the banner down until the
  // next show builds it there.
  ads().RepositionBanner(AdScreenPosition::Bottom, AdsManager::BannerWidth::Full);
  EXPECT_EQ(Count("applovin", "DestroyBanner"), 0u);
  ads().RepositionBanner(AdScreenPosition::Top, AdsManager::BannerWidth::Half);
  EXPECT_EQ(Count("applovin", "DestroyBanner"), 1u);
  // BannerStatus records that the game wants a banner, not that one is on screen, so it survives
  // the banner being taken down.
  EXPECT_TRUE(ads().BannerStatus);
  EXPECT_EQ(ads().MaxBannerPos(), MaxBannerPosition::TopCenter);
  ads().ShowBanner();  // creates the AppLovin banner anew; Admob's stands in meanwhile
  const auto created = events().Entries("applovin", "CreateBanner");
  // One banner comes from start-up and one from the ShowBanner call after the move.
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created.back().args["position"], "topCenter");

  ads().HideBanner();
  EXPECT_FALSE(ads().BannerStatus);
  ads().HideAllBanners();
  // HideAllBanners remembers whether a banner was wanted at that moment. HideBanner had already
  // cleared the wish, so there is nothing for ResumeAllBanners to restore; the second round below
  // hides an active banner and does get it back.
  EXPECT_FALSE(ads().BannerWasActive);
  ads().ShowBanner();
  ads().ShowMREC();
  ads().HideAllBanners();
  EXPECT_TRUE(ads().BannerWasActive);
  EXPECT_FALSE(ads().BannerStatus);
  EXPECT_FALSE(ads().MrecStatus);
  ads().ResumeAllBanners();
  EXPECT_TRUE(ads().BannerStatus);
  EXPECT_FALSE(ads().MrecStatus);  // the MREC is not brought back
}

TEST_F(Placements, MovingTheMrecTakesItDownUntilTheNextShowBuildsItThere) {
  StartReady();
  ads().ShowMREC();
  tw().StepSeconds(2);
  ASSERT_TRUE(admob().mrecView);
  // A lambda, so that each use reads the log afresh; a stored list would miss the view created
  // after the move.
  const auto created = [&] { return events().Entries("admob", "CreateBannerView"); };
  ASSERT_EQ(created().size(), 1u);
  EXPECT_EQ(created()[0].args["position"], "bottomLeft");

  ads().RepositionMREC(AdScreenPosition::BottomLeft);  // where it is: nothing changes
  EXPECT_TRUE(ads().MrecStatus);
  EXPECT_EQ(Count("admob", "DestroyBannerView"), 0u);
  ads().RepositionMREC(AdScreenPosition::TopRight);
  EXPECT_EQ(ads().MrecPos, AdScreenPosition::TopRight);
  // Moving the MREC clears its status, whereas RepositionBanner leaves BannerStatus set. The game
  // has to ask for the MREC again.
  EXPECT_FALSE(ads().MrecStatus);
  EXPECT_FALSE(admob().mrecView);
  EXPECT_EQ(Count("admob", "DestroyBannerView"), 1u);
  ads().ShowMREC();
  ASSERT_EQ(created().size(), 2u);
  EXPECT_EQ(created()[1].args["position"], "topRight");
}

TEST_F(Placements, WithAdmobFirstAndNoAppLovinNoBannerIsEverRequested) {
  // AppLovin starts only above 2048 MB, so this device sits exactly on the excluded side of the
  // limit.
  profile.device.memoryMb = 2048;
  // This replaces the whole remote payload, so BannerZeroMeanxMax is the only setting the game
  // receives.
  profile.remoteConfig.payload = {{"AdsSettings", {{"BannerZeroMeanxMax", 1}}}};
  StartReady();
  ads().ShowBanner();
  // Asked twice because Admob's first banner call normally only loads and the next one shows. Here
  // neither of them requests a view, though the wish is still recorded.
  ads().ShowBanner();
  EXPECT_EQ(Count("admob", "CreateBannerView"), 0u);
  EXPECT_TRUE(ads().BannerStatus);
}

TEST_F(Placements, AppLovinBannerPositionsFollowTheBannerAnchor) {
  Start();
  // The last row casts 42, which stands for none of the anchors above it, to check that an unknown
  // value falls back to the bottom centre.
  const std::vector<std::pair<AdScreenPosition, MaxBannerPosition>> table{
      {AdScreenPosition::Top, MaxBannerPosition::TopCenter},
      {AdScreenPosition::Bottom, MaxBannerPosition::BottomCenter},
      {AdScreenPosition::TopLeft, MaxBannerPosition::TopLeft},
      {AdScreenPosition::TopRight, MaxBannerPosition::TopRight},
      {AdScreenPosition::BottomLeft, MaxBannerPosition::BottomLeft},
      {AdScreenPosition::BottomRight, MaxBannerPosition::BottomRight},
      {AdScreenPosition::Center, MaxBannerPosition::Centered},
      {static_cast<AdScreenPosition>(42), MaxBannerPosition::BottomCenter}};
  for (const auto& [anchor, expected] : table) {
    ads().BannerPos = anchor;
    EXPECT_EQ(ads().MaxBannerPos(), expected) << static_cast<int>(anchor);
  }
}

TEST_F(Placements, ConsentSettingsReachAttributionAppAnalyticsAndAppLovin) {
  struct Case {
    int eea, personalized;
    const char* eeaText;
    const char* personalizedText;
  };
  // The two flags are opposite in each case, so code that swapped them would fail.
  for (const Case& c : {Case{1, 0, "1", "0"}, Case{0, 1, "0", "1"}}) {
    Start("", [&](engine::PrefStore& prefs) {
      prefs.SetInt("UMP_isEurArea", c.eea);
      prefs.SetInt("UMP_isPersonalized", c.personalized);
    });
    // Analytics is among the receivers checked below, so Firebase is brought up and waited for
    // before the settings are applied.
    monetization::FirebaseManager::Initialize(tw().world());
    ASSERT_TRUE(
        tw().StepUntil([] { return monetization::FirebaseManager::hasInitialized.load(); }));
    AdsManager::ApplyConsentSettings(tw().world());
    const auto analytics = events().Entries("analytics", "SetConsent");
    // The networks are not started in this test, so the single entry comes from the explicit call
    // above.
    ASSERT_EQ(analytics.size(), 1u);
    // All four types follow the personalization choice and not the region: with eea 1 and
    // personalized 0, each one is denied.
    for (const char* type : {"adStorage", "analyticsStorage", "adUserData", "adPersonalization"})
      EXPECT_EQ(analytics[0].args[type], c.personalized == 1 ? "granted" : "denied") << type;
    const auto sent = events().Entries("attribution", "TrackThirdPartySharing");
    ASSERT_EQ(sent.size(), 1u);
    // Null leaves sharing itself neither switched on nor off; the message only carries the
    // granular options, whose flags travel as the texts 0 and 1.
    EXPECT_TRUE(sent[0].args["enabled"].is_null());
    const auto& dma = sent[0].args["granularOptions"]["google_dma"];
    EXPECT_EQ(dma["eea"], c.eeaText);
    EXPECT_EQ(dma["ad_personalization"], c.personalizedText);
    EXPECT_EQ(dma["ad_user_data"], c.personalizedText);
    EXPECT_EQ(svc().applovin().hasUserConsent(), c.personalized == 1);
    EXPECT_TRUE(tw()->log().Contains("Applying Consent Settings."));
  }
}

TEST_F(Placements, PageLinksOpenTheirAddressOrSayItIsMissing) {
  Start();
  ads().VisitPrivacyPolicy();
  // A link takes the player out of the game, and coming back is a foreground change. Pushing the
  // timer holds back the app-open ad that the return could bring.
  EXPECT_GT(ads().AppOpenTimer.load(), ads().Now());
  // Reset so that the next check can pass only through a push made by VisitTermsofUse.
  ads().AppOpenTimer = 0;
  ads().VisitTermsofUse();  // even with nothing to open
  EXPECT_GT(ads().AppOpenTimer.load(), ads().Now());
  const auto opened = events().Entries("os", "OpenUrl");
  // The start-up scene sets a privacy address but no terms address, so one page opens and the
  // other call ends in a toast.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args["address"], "https://dovrenna.example/privacy");
  const auto toasts = events().Entries("os", "ShowToast");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].args["message"], "Terms Of Use is missing!");
  EXPECT_EQ(toasts[0].args["long"], false);
}

TEST_F(Placements, RamIsGigabytesWithOneDecimalRoundedUp) {
  // Megabytes are divided by 1024 and rounded up to a tenth: 3700 / 1024 is about 3.61 and gives
  // 3.7, where rounding to the nearest would give 3.6. Even 1 MB gives 0.1, not zero.
  for (const auto& [mb, gb] :
       std::vector<std::pair<int, float>>{{2048, 2.0f}, {3700, 3.7f}, {1, 0.1f}}) {
    profile.device.memoryMb = mb;
    Start();
    EXPECT_FLOAT_EQ(ads().Ram(), gb);
    EXPECT_FLOAT_EQ(ads().RamSize, gb);
  }
}

TEST_F(Placements, TheAdvertisingIdentifierIsReadThroughTheOsBridge) {
  profile.osBridge.advertisingId = "id-for-tests";
  Start();
  EXPECT_EQ(AdsManager::GetAdvertisingID(tw().world()), "id-for-tests");
  profile.osBridge.advertisingId.reset();
  // A new start is needed for the changed profile to reach the OS bridge. A missing identifier
  // then comes back as nullopt, not as an empty text.
  Start();
  EXPECT_EQ(AdsManager::GetAdvertisingID(tw().world()), std::nullopt);
}

}  // namespace
