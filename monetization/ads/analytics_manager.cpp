// The revenue, placement and custom-event reports.
#include "monetization/ads/analytics_manager.h"

#include <cstdint>
#include <cstdio>
#include <set>

#include "monetization/ads/firebase_manager.h"
#include "platform/services/admob.h"
#include "platform/services/analytics.h"
#include "platform/services/applovin.h"
#include "platform/services/attribution.h"

namespace monetization {

// Shared by all reports and read at the moment of reporting, so it must be set before the report
// it belongs to.
std::string AnalyticsManager::PlacementName = "none";
std::string AnalyticsManager::stringBuilder;

namespace {

constexpr const char* kImpressionEvent = "ad_impression";
constexpr const char* kPlacementEvent = "Placementstext3";
// The attribution and second analytics services always get US dollars.
constexpr const char* kRevenueCurrency = "USD";

// Services already reported missing this run.
std::set<std::string, std::less<>> missingServices;

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 name outside ASCII pass
// through intact: "Shop_Éa" keeps its É.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Appends `text` as the inside of a JSON string: quotes, backslashes and control characters
// escaped, everything else as it is.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, count as below 0x20 and be escaped by mistake.
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
          out += code;
        } else {
          out += c;
        }
    }
  }
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  AppendEscaped(out, text);
  out += '"';
}

void LogImpression(engine::World& world, std::string platform, std::string source,
                   std::string unitName, std::string format, double revenue, std::string currency) {
  // Until the flag is set an impression is dropped here, not queued for later. The attribution and
  // second analytics reports don't depend on this flag.
  if (!FirebaseManager::hasInitialized.load()) return;
  auto* analytics = AnalyticsService<services::AppAnalytics>(world, "app analytics");
  if (analytics == nullptr) return;
  analytics->LogEvent(kImpressionEvent, {{"ad_platform", std::move(platform)},
                                         {"ad_source", std::move(source)},
                                         {"ad_unit_name", std::move(unitName)},
                                         {"ad_format", std::move(format)},
                                         {"value", revenue},
                                         {"currency", std::move(currency)}});
}

void TrackAttribution(engine::World& world, services::AttributionAdRevenue record) {
  // A null service skips this report alone; the caller goes on to the next service.
  if (auto* attribution = AnalyticsService<services::Attribution>(world, "attribution"))
    attribution->TrackAdRevenue(record);
}

void ReportSecondRevenue(engine::World& world, const services::SecondAnalyticsAdRevenue& record) {
  if (auto* second = AnalyticsService<services::SecondAnalytics>(world, "second analytics"))
    second->ReportAdRevenue(record);
}

}  // namespace

// Sends one paid impression to three services in turn: app analytics, attribution and second
// analytics. A null value ends it before any of them, so they never disagree over a missing
// record. The amount arrives in millionths of the currency unit: 2500 micros become about 0.0025.
void AnalyticsManager::ReportRevenue_Admob(engine::World& world, const services::AdValue* value,
                                           AdFormat format, const std::string& adUnit) {
  if (value == nullptr) return;
  // Single precision on purpose: the reports carry about seven significant digits.
  const double revenue = static_cast<double>(static_cast<float>(value->valueMicros) / 1000000.0f);
  const std::string formatName(Name(format));

  LogImpression(world, "Admob", "Admob_Native", formatName + "_" + adUnit, "Admob_" + formatName,
                revenue, value->currencyCode);

  // The last two members stay empty for this network, where the AppLovin report fills in the
  // network name and the ad unit.
  TrackAttribution(world, {"admob_sdk", revenue, kRevenueCurrency, {}, {}});

  services::SecondAnalyticsAdRevenue record;
  record.amount = revenue;
  record.currency = kRevenueCurrency;
  record.adType = GetAdType(format);
  record.adNetwork = "Admob_Native";
  record.adUnitId = adUnit;
  // PlacementName keeps its last value, so without this test a banner's revenue would be credited
  // to whatever placement was named last. Other formats leave the record's placement at its
  // default.
  if (isValidPlacementName(format)) record.placement = Lower(PlacementName);
  ReportSecondRevenue(world, record);
}

// Follows the same three steps as the Admob report, but the revenue is passed on as it comes, with
// no division by a million and no rounding to single precision. The source is the network named in
// the ad info, not a fixed text.
void AnalyticsManager::ReportRevenue_Applovin(engine::World& world,
                                              const services::MaxAdInfo* adInfo, AdFormat format) {
  if (adInfo == nullptr) return;
  const double revenue = adInfo->revenue;
  const std::string formatName(Name(format));

  LogImpression(world, "AppLovin", adInfo->networkName, formatName + "_" + adInfo->adUnitIdentifier,
                "Applovin_" + formatName, revenue, kRevenueCurrency);

  TrackAttribution(world, {"applovin_max_sdk", revenue, kRevenueCurrency, adInfo->networkName,
                           adInfo->adUnitIdentifier});

  services::SecondAnalyticsAdRevenue record;
  record.amount = revenue;
  record.currency = kRevenueCurrency;
  record.adType = GetAdType(format);
  record.adNetwork = adInfo->networkName;
  record.adUnitId = adInfo->adUnitIdentifier;
  if (isValidPlacementName(format)) record.placement = Lower(PlacementName);
  ReportSecondRevenue(world, record);
}

// Builds an object with one member, the format's name as key and the placement as value, such as
// {"Rewarded":"none"} if the format's name is Rewarded. The placement keeps its capitals here,
// while the revenue records carry it in lower case.
void AnalyticsManager::ReportPlacementEvent(engine::World& world, AdNetwork /*network*/,
                                            AdFormat format) {
  // The placement name comes from the scene editor: escaped like any other text.
  std::string json = "{";
  AppendQuoted(json, Name(format));
  json += ':';
  AppendQuoted(json, PlacementName);
  json += '}';
  if (auto* second = AnalyticsService<services::SecondAnalytics>(world, "second analytics"))
    second->ReportEvent(kPlacementEvent, json);
}

// The event's name comes from `type` and its body from the nested texts in `data`. The empty check
// has to come first, because GetJsonFromParams reads the last element without testing for one.
void AnalyticsManager::ReportCustomEvent(engine::World& world, AnalyticsType type,
                                         const std::vector<std::string>& data) {
  if (IsNullOrEmpty(data)) return;
  const std::string json = GetJsonFromParams(data);
  if (auto* second = AnalyticsService<services::SecondAnalytics>(world, "second analytics"))
    second->ReportEvent(std::string(Name(type)), json);
}

// A rewarded interstitial is counted as an interstitial, and app-open ads fall under Other. The
// switch has no default case, so compilers that check enum switches can point out a newly added
// format; the return after it covers values outside the enum.
services::SecondAnalyticsAdType AnalyticsManager::GetAdType(AdFormat format) {
  using T = services::SecondAnalyticsAdType;
  switch (format) {
    case AdFormat::Banner:
      return T::Banner;
    case AdFormat::MREC:
      return T::Mrec;
    case AdFormat::Interstitial:
    case AdFormat::RewardedInt:
      return T::Interstitial;
    case AdFormat::Rewarded:
      return T::Rewarded;
    case AdFormat::NativeAd:
      return T::Native;
    case AdFormat::AppOpen:
      return T::Other;
  }
  return T::Other;
}

// Accepts the full-screen formats except app-open. Both revenue reports use it to decide whether
// the second analytics record gets a placement.
bool AnalyticsManager::isValidPlacementName(AdFormat format) {
  return format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
         format == AdFormat::RewardedInt;
}

// Needs at least one text. {"level", "3", "win"} gives {"level":{"3":"win"}}, and a single text
// gives just that quoted string with no braces. The shared buffer is cleared on entry and returned
// as a copy, so a later call does not change an earlier result.
std::string AnalyticsManager::GetJsonFromParams(const std::vector<std::string>& data) {
  // Each text but the last opens a level keyed by it; the last is the innermost value.
  // Texts are escaped, so a quote or a backslash in one cannot break the document.
  stringBuilder.clear();
  for (std::size_t i = 0; i + 1 < data.size(); ++i) {
    stringBuilder += '{';
    AppendQuoted(stringBuilder, data[i]);
    stringBuilder += ':';
  }
  AppendQuoted(stringBuilder, data.back());
  // One closing brace for each level opened above: three texts open two levels, one text opens
  // none.
  stringBuilder.append(data.size() - 1, '}');
  return stringBuilder;
}

bool AnalyticsManager::IsNullOrEmpty(const std::vector<std::string>& data) {
  return data.empty();
}

// Puts the shared state back to its starting values. Clearing the set of missing services lets
// each be warned about once more, and impressions are held back again until the Firebase flag is
// set.
void ResetAnalyticsState() {
  AnalyticsManager::PlacementName = "none";
  AnalyticsManager::stringBuilder.clear();
  FirebaseManager::hasInitialized = false;
  missingServices.clear();
}

// The insertion succeeds only for a name not yet in the set, so repeated reports to a missing
// service log one warning. The key is the text itself, so callers must spell a service's name the
// same way each time.
void WarnAnalyticsServiceMissing(engine::World& world, std::string_view service) {
  if (!missingServices.emplace(service).second) return;
  world.log().Warning(std::string("Analytics: no ") + std::string(service) +
                      " service; its reports are skipped");
}

}  // namespace monetization
