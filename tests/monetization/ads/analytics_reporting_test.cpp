// The ad-revenue reports to the three services with their exact payloads, the placement
// event, the nested-JSON custom events (escaped texts included) and reports made while a
// service is missing or not ready.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/firebase_manager.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using monetization::AdFormat;
using monetization::AdNetwork;
using monetization::AnalyticsManager;
using monetization::AnalyticsType;
using monetization::FirebaseManager;

// Runs each test against a world with recorded services. The placement name and the ready flag are
// static and outlive a world, so they are reset before and after every test; otherwise one test's
// placement would appear in the next one's payloads.
class AnalyticsReporting : public ::testing::Test {
 protected:
  AnalyticsReporting() { monetization::ResetAnalyticsState(); }
  ~AnalyticsReporting() override { monetization::ResetAnalyticsState(); }

  // Readiness arrives some time after Initialize, so the world is stepped until the flag is set. A
  // failed ASSERT leaves only this helper, and the calling test would carry on.
  void MakeAppAnalyticsReady() {
    FirebaseManager::Initialize(tw.world());
    ASSERT_TRUE(tw.StepUntil([] { return FirebaseManager::hasInitialized.load(); }));
  }
  // The revenue calls the game made, in order, as "service.call".
  std::vector<std::string> RevenueCalls() {
    std::vector<std::string> calls;
    // Filters by call name across all services and keeps the log's order, so tests can check which
    // services were reached and in which sequence. Placement and custom events use ReportEvent and
    // are left out.
    for (const auto& e : svc.events().Entries())
      if (e.call == "LogEvent" || e.call == "TrackAdRevenue" || e.call == "ReportAdRevenue")
        calls.push_back(e.svc + "." + e.call);
    return calls;
  }
  // Returns the newest matching call as JSON text, either all its arguments or one member. A
  // string member keeps its quotes, which is why expected names are written with them. The
  // "(none)" result turns a missing call into a readable mismatch instead of calling back() on an
  // empty list.
  std::string Last(const char* service, const char* call, const char* member = nullptr) {
    const auto entries = svc.events().Entries(service, call);
    if (entries.empty()) return "(none)";
    return member ? entries.back().args[member].dump() : entries.back().args.dump();
  }

  // Must stay declared ahead of the two references below, because members are initialised in
  // declaration order and both references are taken from it.
  testing_support::ServicedWorld serviced_{testing_support::GameServicedOptions()};
  testing_support::TestWorld& tw = serviced_.tw();
  services::Services& svc = serviced_.services();
};

TEST_F(AnalyticsReporting, AdmobRevenueKeepsItsCurrencyForAppAnalyticsAndIsDollarsElsewhere) {
  MakeAppAnalyticsReady();
  AnalyticsManager::PlacementName = "TestAds_Count";
  // The amount is in millionths of a currency unit: 1500000 / 1000000 = 1.5 in the payloads below.
  const services::AdValue value{1500000, "EUR", services::AdPrecision::Precise};
  AnalyticsManager::ReportRevenue_Admob(tw.world(), &value, AdFormat::Interstitial, "unit-7");

  EXPECT_EQ(RevenueCalls(),
            (std::vector<std::string>{"analytics.LogEvent", "attribution.TrackAdRevenue",
                                      "second_analytics.ReportAdRevenue"}));
  EXPECT_EQ(Last("analytics", "LogEvent", "name"), R"("ad_impression")");
  EXPECT_EQ(Last("analytics", "LogEvent", "parameters"),
            R"({"ad_platform":"Admob","ad_source":"Admob_Native",)"
            R"("ad_unit_name":"Interstitial_unit-7","ad_format":"Admob_Interstitial",)"
            R"("value":1.5,"currency":"EUR"})");
  EXPECT_EQ(Last("attribution", "TrackAdRevenue"),
            R"({"source":"admob_sdk","revenue":1.5,"currency":"USD"})");
  // The placement is lower-cased in the revenue record, so "TestAds_Count" becomes
  // "testads_count".
  EXPECT_EQ(Last("second_analytics", "ReportAdRevenue"),
            R"({"amount":1.5,"currency":"USD","adType":"Interstitial","adNetwork":"Admob_Native",)"
            R"("adUnitId":"unit-7","placement":"testads_count"})");

  // The placement event carries the name as it was set.
  AnalyticsManager::ReportPlacementEvent(tw.world(), AdNetwork::Admob, AdFormat::Interstitial);
  // The json argument is itself a string holding JSON, so dumping it escapes the inner quotes.
  EXPECT_EQ(Last("second_analytics", "ReportEvent"),
            R"({"name":"Placementstext3","json":"{\"Interstitial\":\"TestAds_Count\"}"})");
}

TEST_F(AnalyticsReporting, AdmobRevenueIsComputedInSinglePrecision) {
  MakeAppAnalyticsReady();
  const services::AdValue value{1234567891, "USD", services::AdPrecision::Estimated};
  AnalyticsManager::ReportRevenue_Admob(tw.world(), &value, AdFormat::Banner, "b");
  // Both steps round to float. 1234567891 becomes 1234567936, since floats of that size lie 128
  // apart, and the quotient lands near 1234.567993 instead of 1234.567891. Doing the division in
  // double would change the reported value and fail this test.
  const double expected = static_cast<double>(1234567891.0f / 1000000.0f);
  // Makes sure the sample can tell the two precisions apart; an amount such as 1500000 gives
  // exactly 1.5 either way.
  ASSERT_NE(expected, 1234.567891);
  const auto impression = svc.events().Entries("analytics", "LogEvent").back();
  EXPECT_EQ(impression.args["parameters"]["value"].get<double>(), expected);
  EXPECT_EQ(
      svc.events().Entries("attribution", "TrackAdRevenue").back().args["revenue"].get<double>(),
      expected);
}

TEST_F(AnalyticsReporting, AdTypeAndPlacementFollowTheFormat) {
  AnalyticsManager::PlacementName = "Level_End";
  struct Case {
    AdFormat format;
    const char* adType;
    bool placement;
  };
  // RewardedInt is reported under the Interstitial type. AppOpen and the cast value 9 both fall
  // back to "Other". Only the interstitial and rewarded kinds carry a placement.
  const Case cases[] = {
      {AdFormat::Banner, "Banner", false},
      {AdFormat::MREC, "Mrec", false},
      {AdFormat::Interstitial, "Interstitial", true},
      {AdFormat::Rewarded, "Rewarded", true},
      {AdFormat::AppOpen, "Other", false},
      {AdFormat::NativeAd, "Native", false},
      {AdFormat::RewardedInt, "Interstitial", true},
      {static_cast<AdFormat>(9), "Other", false},
  };
  const services::AdValue value{2000, "USD", services::AdPrecision::Estimated};
  const services::MaxAdInfo info{"max-unit", "INTER", "ExchangeNet", "", 0.002, "exact"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adType + std::string(" / ") + std::to_string(static_cast<int>(c.format)));
    AnalyticsManager::ReportRevenue_Admob(tw.world(), &value, c.format, "u");
    AnalyticsManager::ReportRevenue_Applovin(tw.world(), &info, c.format);
    const auto records = svc.events().Entries("second_analytics", "ReportAdRevenue");
    // Protects the size() - 2 index below, which would wrap around on a shorter list.
    ASSERT_GE(records.size(), 2u);
    // The log keeps growing over the cases, so only the last two records belong to this one:
    // Admob's, then AppLovin's. The pointers refer into the local records list, which has to
    // outlive them.
    for (const auto* r : {&records[records.size() - 2], &records.back()}) {
      EXPECT_EQ(r->args["adType"], c.adType);
      // For formats without a placement the member must be absent altogether, not present with an
      // empty text.
      EXPECT_EQ(r->args.contains("placement"), c.placement);
      if (c.placement) {
        EXPECT_EQ(r->args["placement"], "level_end");
      }
    }
  }
}

TEST_F(AnalyticsReporting, AppLovinRevenueNamesTheServingNetworkAndItsUnit) {
  MakeAppAnalyticsReady();
  // An interstitial shown with a reward callback is reported by the adapter as Interstitial.
  const services::MaxAdInfo info{"max-inter", "INTER", "ExchangeNet", "", 0.0042, "exact"};
  // AppLovin revenue is already in whole currency units and stays a double: 0.0042 appears
  // unchanged in all three payloads, while a detour through float would print extra digits.
  AnalyticsManager::ReportRevenue_Applovin(tw.world(), &info, AdFormat::Interstitial);

  EXPECT_EQ(RevenueCalls(),
            (std::vector<std::string>{"analytics.LogEvent", "attribution.TrackAdRevenue",
                                      "second_analytics.ReportAdRevenue"}));
  EXPECT_EQ(Last("analytics", "LogEvent", "parameters"),
            R"({"ad_platform":"AppLovin","ad_source":"ExchangeNet",)"
            R"("ad_unit_name":"Interstitial_max-inter","ad_format":"Applovin_Interstitial",)"
            R"("value":0.0042,"currency":"USD"})");
  // Unlike the Admob record, this one also names the serving network and the ad unit.
  EXPECT_EQ(Last("attribution", "TrackAdRevenue"),
            R"({"source":"applovin_max_sdk","revenue":0.0042,"currency":"USD",)"
            R"("adRevenueNetwork":"ExchangeNet","adRevenueUnit":"max-inter"})");
  // No placement has been set since the fixture's reset, so the record says "none".
  EXPECT_EQ(Last("second_analytics", "ReportAdRevenue"),
            R"({"amount":0.0042,"currency":"USD","adType":"Interstitial",)"
            R"("adNetwork":"ExchangeNet","adUnitId":"max-inter","placement":"none"})");
}

TEST_F(AnalyticsReporting, RevenueBeforeAppAnalyticsIsReadyReachesOnlyTheOtherTwo) {
  const services::AdValue value{1500000, "EUR", services::AdPrecision::Precise};
  const services::MaxAdInfo info{"max-rew", "REWARDED", "ExchangeNet", "", 0.01, "exact"};
  // MakeAppAnalyticsReady is deliberately not called here, so the ready flag is still false from
  // the reset. That must hold back the app analytics event alone, giving two calls for each
  // report.
  AnalyticsManager::ReportRevenue_Admob(tw.world(), &value, AdFormat::Rewarded, "r");
  AnalyticsManager::ReportRevenue_Applovin(tw.world(), &info, AdFormat::Rewarded);
  EXPECT_EQ(RevenueCalls(), (std::vector<std::string>{
                                "attribution.TrackAdRevenue", "second_analytics.ReportAdRevenue",
                                "attribution.TrackAdRevenue", "second_analytics.ReportAdRevenue"}));

  // Without a value there is no report at all.
  AnalyticsManager::ReportRevenue_Admob(tw.world(), nullptr, AdFormat::Rewarded, "r");
  AnalyticsManager::ReportRevenue_Applovin(tw.world(), nullptr, AdFormat::Rewarded);
  // Still the four calls from above, so a null value stops the report for every service.
  EXPECT_EQ(RevenueCalls().size(), 4u);
}

TEST_F(AnalyticsReporting, PlacementEventWithoutAnEarlierShowSaysNone) {
  AnalyticsManager::ReportPlacementEvent(tw.world(), AdNetwork::Applovin, AdFormat::Rewarded);
  // The format name is the key. The ad network passed in does not appear in the payload.
  EXPECT_EQ(Last("second_analytics", "ReportEvent"),
            R"({"name":"Placementstext3","json":"{\"Rewarded\":\"none\"}"})");
}

TEST_F(AnalyticsReporting, CustomEventsNestTheirTexts) {
  struct Case {
    AnalyticsType type;
    std::vector<std::string> data;
    const char* json;
  };
  // The last text is the value and each text before it becomes a key one level further out, so
  // four texts give three nested objects. A single text is sent as a bare JSON string, and an
  // empty last text is kept as an empty value.
  const Case cases[] = {
      {AnalyticsType::Extras, {"Solo"}, R"("Solo")"},
      {AnalyticsType::Extras,
       {"Monetization", "Version", "3.0.0"},
       R"({"Monetization":{"Version":"3.0.0"}})"},
      {AnalyticsType::Extras,
       {"Monetization", "PersonalizedAds", "True", "Obtained"},
       R"({"Monetization":{"PersonalizedAds":{"True":"Obtained"}}})"},
      {AnalyticsType::GameDataProduction,
       {"Monetization", "InternetPopup", "Show"},
       R"({"Monetization":{"InternetPopup":"Show"}})"},
      {AnalyticsType::Extras, {"Monetization", ""}, R"({"Monetization":""})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    AnalyticsManager::ReportCustomEvent(tw.world(), c.type, c.data);
    const auto sent = svc.events().Entries("second_analytics", "ReportEvent").back();
    EXPECT_EQ(sent.args["name"], monetization::Name(c.type));
    EXPECT_EQ(sent.args["json"], c.json);
  }
  const auto before = svc.events().Count("second_analytics", "ReportEvent");
  // An empty list has neither key nor value, so nothing is sent and the count stays as it was.
  AnalyticsManager::ReportCustomEvent(tw.world(), AnalyticsType::Extras, {});
  EXPECT_EQ(svc.events().Count("second_analytics", "ReportEvent"), before);
}

TEST_F(AnalyticsReporting, TextsWithQuotesBackslashesOrControlsStayValidJson) {
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
  // written together, the "e" of "end" would join it and give the single character 0x1e.
  const std::vector<std::string> data{"Monetization", "Say \"hi\"",
                                      "C:\\cakes\n\t\x01"
                                      "end"};
  AnalyticsManager::ReportCustomEvent(tw.world(), AnalyticsType::Extras, data);
  const std::string json =
      svc.events().Entries("second_analytics", "ReportEvent").back().args["json"];
  EXPECT_EQ(json, R"({"Monetization":{"Say \"hi\"":"C:\\cakes\n\t\u0001end"}})");
  const auto parsed = nlohmann::json::parse(json);  // throws when invalid
  // Parsing has to give back the original text exactly, which shows that nothing was dropped or
  // escaped twice.
  EXPECT_EQ(parsed["Monetization"]["Say \"hi\""], data[2]);

  // The placement event needs the same escaping, because its value is set by the game and can hold
  // quotes too.
  AnalyticsManager::PlacementName = "Oven \"big\"";
  AnalyticsManager::ReportPlacementEvent(tw.world(), AdNetwork::Admob, AdFormat::RewardedInt);
  const std::string placement =
      svc.events().Entries("second_analytics", "ReportEvent").back().args["json"];
  EXPECT_EQ(nlohmann::json::parse(placement)["RewardedInt"], "Oven \"big\"");
}

// This test has no fixture, so it resets the shared state itself at both ends.
TEST(AnalyticsReportingWithoutServices, ReportsAreSkippedWithOneWarningPerService) {
  monetization::ResetAnalyticsState();
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  // Set by hand, so that the revenue report goes on to look for the app analytics service instead
  // of being held back as not ready.
  FirebaseManager::hasInitialized = true;
  const services::AdValue value{1000, "USD", services::AdPrecision::Estimated};
  // Each round asks for the second analytics service twice, once for revenue and once for the
  // custom event. Four failed attempts must still leave a single warning, and so must the two for
  // each of the other services.
  for (int i = 0; i < 2; ++i) {
    AnalyticsManager::ReportRevenue_Admob(tw.world(), &value, AdFormat::Interstitial, "u");
    AnalyticsManager::ReportCustomEvent(tw.world(), AnalyticsType::Extras, {"Monetization"});
  }
  EXPECT_EQ(tw->log().Count("no app analytics service"), 1u);
  EXPECT_EQ(tw->log().Count("no attribution service"), 1u);
  EXPECT_EQ(tw->log().Count("no second analytics service"), 1u);
  // Clears the forced ready flag, which would otherwise carry over to whatever runs next in this
  // process.
  monetization::ResetAnalyticsState();
}

}  // namespace
