// The app-analytics service: a dependency check that says whether it can run, collection
// switched on, consent per consent type, and named events with typed parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace services {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableMissing,
  UnavailableOther
};
const char* DependencyStatusName(DependencyStatus status);

struct AnalyticsParameter {
  std::string name;
  std::variant<std::int64_t, double, std::string> value;
};

enum class AnalyticsConsentType { AdStorage, AnalyticsStorage, AdUserData, AdPersonalization };
enum class AnalyticsConsentStatus { Granted, Denied };

enum class AnalyticsLogLevel { Verbose, Debug, Info, Warning, Error, Assert };

class AppAnalytics {
 public:
  virtual ~AppAnalytics() = default;

  // The answer arrives on a service thread.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> onDone) = 0;
  virtual void SetLogLevel(AnalyticsLogLevel level) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void SetConsent(
      const std::map<AnalyticsConsentType, AnalyticsConsentStatus>& consent) = 0;
  virtual void LogEvent(const std::string& name,
                        const std::vector<AnalyticsParameter>& parameters = {}) = 0;
  virtual void ResetAnalyticsData() = 0;
};

}  // namespace services
