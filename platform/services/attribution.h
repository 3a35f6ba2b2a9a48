// The attribution service: ad-revenue records and the user's choices on sharing data with
// partners.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace services {

struct AttributionAdRevenue {
  std::string source;  // which ad SDK earned it, e.g. "admob_sdk"
  double revenue = 0;
  std::string currency;
  std::optional<std::string> adRevenueNetwork;
  std::optional<std::string> adRevenueUnit;
};

struct ThirdPartySharing {
  std::optional<bool> enabled;  // empty: left as it is
  // partner -> option -> value, e.g. a partner's "eea" -> "1"
  std::map<std::string, std::map<std::string, std::string>> granularOptions;
};

class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void TrackAdRevenue(const AttributionAdRevenue& record) = 0;
  virtual void TrackThirdPartySharing(const ThirdPartySharing& sharing) = 0;
};

}  // namespace services
