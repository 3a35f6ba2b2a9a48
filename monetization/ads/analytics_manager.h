// What the advertising layer tells the analytics services: every paid impression to the
// app-analytics, attribution and second analytics services, the placement that showed a
// full-screen ad, and small custom events as nested JSON. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "monetization/base/ad_types.h"
#include "platform/engine/world.h"
#include "platform/services/second_analytics.h"

namespace services {
struct AdValue;
struct MaxAdInfo;
}  // namespace services

namespace monetization {

class AnalyticsManager {
 public:
  // Placement of the next interstitial or rewarded ad, set by the ads manager's show calls
  // and kept until the next one.
  static std::string PlacementName;

  // A paid Admob impression; a null value reports nothing.
  static void ReportRevenue_Admob(engine::World& world, const services::AdValue* value,
                                  AdFormat format, const std::string& adUnit);
  // A paid AppLovin impression; null ad information reports nothing.
  static void ReportRevenue_Applovin(engine::World& world, const services::MaxAdInfo* adInfo,
                                     AdFormat format);
  // Which placement showed the format; the network is not part of the report.
  static void ReportPlacementEvent(engine::World& world, AdNetwork network, AdFormat format);
  // An event named after the type whose JSON nests the texts, the last one as the value;
  // an empty list sends nothing.
  static void ReportCustomEvent(engine::World& world, AnalyticsType type,
                                const std::vector<std::string>& data);

 private:
  friend void ResetAnalyticsState();

  static services::SecondAnalyticsAdType GetAdType(AdFormat format);
  static bool isValidPlacementName(AdFormat format);
  static std::string GetJsonFromParams(const std::vector<std::string>& data);
  static bool IsNullOrEmpty(const std::vector<std::string>& data);

  // One builder shared by every custom event, cleared at each use.
  static std::string stringBuilder;
};

// Puts the analytics statics of the advertising layer back to their starting values.
void ResetAnalyticsState();

// Says once per run, in the engine's log, that `service` is not there and its part of the
// reports is skipped.
void WarnAnalyticsServiceMissing(engine::World& world, std::string_view service);

// The service, or null after the warning above.
template <class Service>
Service* AnalyticsService(engine::World& world, std::string_view name) {
  Service* service = world.service<Service>();
  if (service == nullptr) WarnAnalyticsServiceMissing(world, name);
  return service;
}

}  // namespace monetization
