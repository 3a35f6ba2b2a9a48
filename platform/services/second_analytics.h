// The second analytics service: ad-revenue records, named events carrying a JSON text, and
// error reports.
#pragma once

#include <optional>
#include <string>

namespace services {

enum class SecondAnalyticsAdType {
  Native = 0,
  Banner = 1,
  Rewarded = 2,
  Interstitial = 3,
  Mrec = 4,
  AppOpen = 5,
  Other = 6
};
const char* SecondAnalyticsAdTypeName(SecondAnalyticsAdType type);

struct SecondAnalyticsAdRevenue {
  double amount = 0;
  std::string currency;
  SecondAnalyticsAdType adType = SecondAnalyticsAdType::Other;
  std::string adNetwork;
  std::string adUnitId;
  std::optional<std::string> placement;
};

class SecondAnalytics {
 public:
  virtual ~SecondAnalytics() = default;
  virtual void ReportAdRevenue(const SecondAnalyticsAdRevenue& record) = 0;
  // `json` is passed on as written; the service does not check it.
  virtual void ReportEvent(const std::string& name, const std::string& json) = 0;
  virtual void ReportError(const std::string& condition, const std::string& message) = 0;
};

}  // namespace services
