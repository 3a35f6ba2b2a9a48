// The ads manager's start-up: one instance, the fixed order with its one-second real-time
// waits, waiting for the network, remembered consent, the AppLovin memory rule, the start-up
// reports, and the remote settings with every kind of bad document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monetization/ads/ads_remote_settings.h"
#include "tests/monetization/ads/ads_fixture.h"

namespace {

using ads_test::AdsTest;
using ads_test::RememberConsent;
using monetization::AdsManager;
using monetization::AdsRemoteSettings;

// Running the same sequence at time scale 0 shows that the waits do not depend on the game clock:
// if they did, nothing after the first wait would run and the order check would fail. Five real
// seconds leave room for the three one-second steps.
TEST_F(AdsTest, StartUpRunsInItsFixedOrderOneRealSecondApart) {
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    Start("", RememberConsent);
    tw()->time().SetTimeScale(scale);
    const double t0 = tw()->time().realtimeSinceStartup();
    ads().Initialize_AdNetworks();
    tw().StepSeconds(5);
    // The event log stamps game time, which stands still at scale 0: read the order from
    // the log and the spacing only when the game clock runs.
    const auto all = events().Entries();
    std::vector<std::string> order;
    for (const auto& e : all) {
      const std::string call = e.svc + "." + e.call;
      // The personalised-ads report and the version report both go out through ReportEvent, so the
      // payload text has to tell them apart. Without that filter the first-run version report
      // would add an extra entry to the order.
      if (call == "remote_config.FetchConfigs" || call == "consent.RequestConsentInfoUpdate" ||
          call == "attribution.TrackThirdPartySharing" || call == "admob.Initialize" ||
          call == "applovin.InitializeSdk" || call == "analytics.CheckAndFixDependencies" ||
          (call == "second_analytics.ReportEvent" &&
           e.args["json"].get<std::string>().find("PersonalizedAds") != std::string::npos))
        order.push_back(call);
    }
    // Comparing whole vectors also catches a repeated or missing call, not only a swapped one.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "remote_config.FetchConfigs", "consent.RequestConsentInfoUpdate",
                         "attribution.TrackThirdPartySharing", "admob.Initialize",
                         "applovin.InitializeSdk", "analytics.CheckAndFixDependencies",
                         "second_analytics.ReportEvent"}));
    if (scale == 1.0f) {
      // The offsets add up from t0, so 1, 2 and 3 mean one second between neighbours. Subtracting
      // a real-time t0 from a game-time stamp works only because both clocks run alike at scale 1.
      EXPECT_NEAR(FirstAt("admob", "Initialize") - t0, 1.0, 0.05);
      EXPECT_NEAR(FirstAt("applovin", "InitializeSdk") - t0, 2.0, 0.05);
      EXPECT_NEAR(FirstAt("analytics", "CheckAndFixDependencies") - t0, 3.0, 0.05);
    }
  }
}

TEST_F(AdsTest, StartUpWaitsForTheNetworkAndGoesOnWithinASecondOfItsReturn) {
  profile.device.networkReachable = false;
  Start("", RememberConsent);
  ads().Initialize_AdNetworks();
  // Five seconds is longer than the whole three-second sequence, so the zero counts below mean
  // start-up is held back, not merely slow.
  tw().StepSeconds(5);
  EXPECT_EQ(Count("remote_config", "FetchConfigs"), 0u);
  EXPECT_EQ(Count("consent", "RequestConsentInfoUpdate"), 0u);
  EXPECT_EQ(Count("admob", "Initialize"), 0u);

  svc().SetNetwork(true);
  // Taken from the game clock, because the event log stamps that clock and the two values are
  // subtracted below.
  const double back = tw()->time().time();
  tw().StepSeconds(1.05);
  const double consentAt = FirstAt("consent", "RequestConsentInfoUpdate");
  ASSERT_GE(consentAt, back);
  // The allowance is up to one second until the returned network is noticed, plus 0.05 s of slack.
  EXPECT_LE(consentAt - back, 1.05);
  EXPECT_EQ(Count("remote_config", "FetchConfigs"), 1u);
  // By now 1.05 + 1.1 = 2.15 s have passed since the network returned. Consent is asked for by
  // 1.05 s at the latest and Admob follows one second later, by about 2.05 s, so it must have
  // started.
  tw().StepSeconds(1.1);
  EXPECT_EQ(Count("admob", "Initialize"), 1u);
}

TEST_F(AdsTest, ASecondStartIsRefusedAndASecondManagerRemovesItself) {
  Start("", RememberConsent);
  // The address is kept so that the check after the scene load proves it is the very same object,
  // not an equal replacement.
  auto* first = &ads();
  ads().Initialize_AdNetworks();
  ads().Initialize_AdNetworks();
  // Two calls give one message: the first call starts the sequence silently and only the second is
  // refused. The single Admob start below confirms that no second sequence ran beside the first.
  EXPECT_EQ(tw()->log().Count("Ads v3.0.0 already Initialized"), 1u);
  tw().StepSeconds(5);
  EXPECT_EQ(Count("admob", "Initialize"), 1u);

  // The start-up scene loaded again brings a second manager: it goes, the first stays.
  tw().LoadSceneText("Startup", ads_test::StartupScene());
  EXPECT_EQ(AdsManager::Instance.get(), first);
  EXPECT_EQ(tw()->FindObjectsOfType<AdsManager>().size(), 1u);
}

TEST_F(AdsTest, ARememberedConsentDoesNotWaitForTheNewForm) {
  profile.consent.eea = true;
  profile.consent.formRequired = true;
  profile.consent.answerAfter.reset();  // nobody answers this time
  for (bool remembered : {true, false}) {
    SCOPED_TRACE(remembered);
    // Wrapping the empty case in std::function gives both branches of the conditional a common
    // type. The empty function stores nothing, so that run begins with no consent on record.
    Start("", remembered ? RememberConsent : std::function<void(engine::PrefStore&)>{});
    ads().Initialize_AdNetworks();
    tw().StepSeconds(3);
    // Remembered: Admob one second after consent was asked for. New: the form holds start-up
    // until its 10 s time-out.
    EXPECT_EQ(Count("admob", "Initialize"), remembered ? 1u : 0u);
    if (!remembered) {
      // Together with the 3 s above this makes 12.5 s. The form times out at 10 s and Admob
      // follows a second later, at about 11 s, so start-up has to go on even though no answer ever
      // came.
      tw().StepSeconds(9.5);
      EXPECT_EQ(Count("admob", "Initialize"), 1u);
      EXPECT_TRUE(tw()->log().Contains("Consent Timeout"));
    }
  }
}

TEST_F(AdsTest, AppLovinStartsOnlyAbove2GbUnlessTheRemoteSettingsAllowIt) {
  struct Case {
    int memoryMb;
    bool allowOn2Gb;
    bool starts;
  };
  // The limit is strict: 2048 MB does not start AppLovin, 2049 MB does. The remote flag lifts the
  // limit altogether, as the 1024 MB case shows, and not just for devices with exactly 2 GB.
  for (const Case& c : {Case{2048, false, false}, Case{2049, false, true}, Case{2048, true, true},
                        Case{1024, true, true}}) {
    SCOPED_TRACE(std::to_string(c.memoryMb) + (c.allowOn2Gb ? " allowed" : ""));
    profile.device.memoryMb = c.memoryMb;
    profile.remoteConfig.success = false;  // the stored settings stay in force
    Start("", [&](engine::PrefStore& prefs) {
      RememberConsent(prefs);
      // Begins from the defaults and changes one member, so the flag is the only setting that can
      // alter the outcome.
      AdsRemoteSettings stored;
      stored.ShowMediationOn2GB = c.allowOn2Gb;
      prefs.SetString("RemoteValues", stored.ToJson());
    });
    StartUp();
    EXPECT_EQ(Count("applovin", "InitializeSdk"), c.starts ? 1u : 0u);
    // The manager's banner callbacks are set only when AppLovin starts, so testing them as bool
    // shows whether that branch ran.
    EXPECT_EQ(static_cast<bool>(ads().OnMaxBannerLoaded), c.starts);
    EXPECT_EQ(static_cast<bool>(ads().OnMaxBannerFailed), c.starts);
    EXPECT_EQ(applovin().initialized(), c.starts);
    // When AppLovin is left out, the availability queries must still answer false, and no load or
    // banner request may reach the SDK.
    if (!c.starts) {
      EXPECT_FALSE(applovin().HasBanner());
      EXPECT_FALSE(applovin().HasInterstitial(true));
      EXPECT_FALSE(applovin().HasRewarded(true));
      EXPECT_EQ(Count("applovin", "LoadInterstitial"), 0u);
      EXPECT_EQ(Count("applovin", "CreateBanner"), 0u);
    }
  }
}

TEST_F(AdsTest, StartUpReportsConsentEveryRunAndTheVersionOncePerVersion) {
  profile.device.appVersion = "1.0.0";
  Start("", RememberConsent);
  StartUp();
  // The stored version is absent on this first run, which counts as a new version. The consent
  // report comes first, then the version report.
  EXPECT_EQ(CustomEvents(), (std::vector<std::string>{
                                R"({"Monetization":{"PersonalizedAds":{"True":"NotRequired"}}})",
                                R"({"Monetization":{"Version":"3.0.0"}})"}));
  EXPECT_TRUE(tw()->log().Contains("isPersonalized = True, isEurArea = False"));
  EXPECT_EQ(tw()->prefs().GetString("AppVersion", ""), "1.0.0");

  // The next run of the same version: no version report; after an update: one.
  for (const char* version : {"1.0.0", "1.1.0"}) {
    SCOPED_TRACE(version);
    profile.device.appVersion = version;
    Start("", [&](engine::PrefStore& prefs) {
      RememberConsent(prefs);
      prefs.SetString("AppVersion", "1.0.0");
    });
    StartUp();
    const auto sent = CustomEvents();
    ASSERT_FALSE(sent.empty());
    // The stored version is 1.0.0 in both rounds. Running 1.0.0 sends the consent report alone;
    // running 1.1.0 adds the version report. The std::string makes this a comparison of text
    // rather than of pointers.
    EXPECT_EQ(sent.size(), std::string(version) == "1.0.0" ? 1u : 2u);
    // After an update the new version must be stored, otherwise every later run would report it
    // again.
    EXPECT_EQ(tw()->prefs().GetString("AppVersion", ""), version);
  }
}

TEST_F(AdsTest, TheConsentOutcomeIsLoggedThroughTheDispatcher) {
  Start();
  StartUp();
  EXPECT_TRUE(tw()->log().Contains("Consent is gathered with status : NotRequired"));
}

// ---- Remote settings ----------------------------------------------------------------------

TEST_F(AdsTest, TheFirstReadStoresTheDefaults) {
  profile.remoteConfig.success = false;
  Start();
  // The key is still absent after Start, so the text found later was written by the RemoteSettings
  // call itself.
  EXPECT_FALSE(tw()->prefs().HasKey("RemoteValues"));
  const AdsRemoteSettings read = AdsManager::RemoteSettings(tw().world());
  EXPECT_EQ(read, AdsRemoteSettings{});
  EXPECT_EQ(read.NextInterstitialDelay, 20);
  const std::string stored = tw()->prefs().GetString("RemoteValues", "");
  // The exact text fixes the member names, their order and the compact layout of the stored form.
  EXPECT_EQ(
      stored,
      R"({"ShowInternetPopup":false,"ShowMediationOn2GB":false,"NextInterstitialDelay":20,"BannerZeroMeanxMax":0})");
  EXPECT_TRUE(tw()->log().Contains("Local RemoteValues : " + stored));
}

TEST_F(AdsTest, AFetchedPayloadReplacesTheSettingsForThisRunAndTheNext) {
  profile.remoteConfig.payload = {{"AdsSettings",
                                   {{"ShowInternetPopup", true},
                                    {"ShowMediationOn2GB", true},
                                    {"NextInterstitialDelay", 45},
                                    {"BannerZeroMeanxMax", 1}}}};
  Start("", RememberConsent);
  StartUp();
  // Each of the four values differs from its default (false, false, 20, 0), so a member lost on
  // the way would show up.
  AdsRemoteSettings expected{true, true, 45, 1};
  EXPECT_EQ(AdsManager::RemoteSettings(tw().world()), expected);
  EXPECT_TRUE(tw()->log().Contains("Cloud RemoteValues : " + expected.ToJson()));

  // A later run offline reads what was stored.
  const auto stored = tw()->prefs().GetString("RemoteValues", "");
  // With the fetch failing, the text handed to the new run is the only place the expected values
  // can come from.
  profile.remoteConfig.success = false;
  Start("", [&](engine::PrefStore& prefs) { prefs.SetString("RemoteValues", stored); });
  EXPECT_EQ(AdsManager::RemoteSettings(tw().world()), expected);
}

TEST_F(AdsTest, RemotePayloadsThatSayNothingOrCannotBeReadChangeNothing) {
  struct Case {
    const char* what;
    nlohmann::json payload;
  };
  const std::vector<Case> cases{
      {"an empty object", {{"AdsSettings", nlohmann::json::object()}}},
      {"no AdsSettings key", {{"Other", 1}}},
      {"text that is not JSON", {{"AdsSettings", "{ShowInternetPopup: yes"}}},
      {"a JSON list", {{"AdsSettings", nlohmann::json::array({1, 2, 3})}}},
  };
  // Chosen to differ from the defaults, so a wrong reset is visible: if the empty object were
  // taken as a full document, the delay would fall from 33 to 20.
  const AdsRemoteSettings before{true, false, 33, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile.remoteConfig.payload = c.payload;
    Start("", [&](engine::PrefStore& prefs) {
      RememberConsent(prefs);
      prefs.SetString("RemoteValues", before.ToJson());
    });
    StartUp();
    EXPECT_EQ(AdsManager::RemoteSettings(tw().world()), before);
    EXPECT_EQ(tw()->prefs().GetString("RemoteValues", ""), before.ToJson());
  }
}

TEST(AdsRemoteSettingsText, MembersThatAreMissingOrOfTheWrongTypeKeepTheirDefaults) {
  struct Case {
    const char* text;
    bool ok;
    AdsRemoteSettings settings;
    std::size_t problems;
  };
  // The rules in numbers: a delay must be a whole number from 0 to 3600, both ends included, so
  // 12.5, -5 and 3601 each cost one problem and leave 20 in place. A null counts as a wrong type,
  // while missing and unknown members are not problems. One bad member does not spoil the others,
  // but text that is not a JSON object gives ok = false, defaults and a single problem.
  const std::vector<Case> cases{
      {R"({"ShowInternetPopup":true})", true, {true, false, 20, 0}, 0},
      {R"({"NextInterstitialDelay":"30","ShowMediationOn2GB":1})", true, {}, 2},
      {R"({"NextInterstitialDelay":12.5,"BannerZeroMeanxMax":3})", true, {false, false, 20, 3}, 1},
      {R"({"NextInterstitialDelay":99999999999})", true, {}, 1},
      {R"({"NextInterstitialDelay":-5,"Unknown":true})", true, {}, 1},
      {R"({"NextInterstitialDelay":3601})", true, {}, 1},
      {R"({"NextInterstitialDelay":0})", true, {false, false, 0, 0}, 0},
      {R"({"NextInterstitialDelay":3600})", true, {false, false, 3600, 0}, 0},
      {R"({"ShowInternetPopup":null})", true, {}, 1},
      {"", false, {}, 1},
      {"[true]", false, {}, 1},
      {R"({"ShowInternetPopup":tru)", false, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = monetization::ParseRemoteSettings(c.text);
    EXPECT_EQ(parsed.ok, c.ok);
    EXPECT_EQ(parsed.settings, c.settings);
    EXPECT_EQ(parsed.problems.size(), c.problems);
  }
}

TEST_F(AdsTest, ADamagedStoredTextReadsAsDefaultsAndStaysUntilNewSettingsArrive) {
  profile.remoteConfig.success = false;
  // The closing brace is missing, so the whole text is unreadable. Even the well-formed
  // BannerZeroMeanxMax of 2 is not rescued, and reading must not overwrite the damaged text,
  // unlike a read with no stored key, which writes the defaults.
  Start("", [](engine::PrefStore& prefs) {
    prefs.SetString("RemoteValues", R"({"NextInterstitialDelay":"soon","BannerZeroMeanxMax":2)");
  });
  EXPECT_EQ(AdsManager::RemoteSettings(tw().world()), AdsRemoteSettings{});
  EXPECT_TRUE(tw()->log().Contains("stored RemoteValues: not JSON"));
  EXPECT_EQ(tw()->prefs().GetString("RemoteValues", ""),
            R"({"NextInterstitialDelay":"soon","BannerZeroMeanxMax":2)");
}

}  // namespace
