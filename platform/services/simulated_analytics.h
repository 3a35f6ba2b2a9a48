// The simulated analytics services: the app-analytics, attribution, second analytics and
// game-analytics services, each sending on its own thread what the game reports.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/analytics.h"
#include "platform/services/attribution.h"
#include "platform/services/game_analytics.h"
#include "platform/services/profile.h"
#include "platform/services/second_analytics.h"
#include "platform/services/simulation.h"
#include "platform/services/worker.h"

namespace services {

// A record a service has sent: the operation and its arguments as logged.
struct SentRecord {
  std::string call;
  nlohmann::ordered_json record;
};

// The sending side shared by the services: records go out on the service's thread once it
// runs, in the order they were reported.
class Sender {
 public:
  Sender(const char* svc, SimulationContext context);
  ~Sender();
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // The service runs from `readyAt` on the services' clock; never when `ready` is false.
  void Start(bool ready, double readyAt);
  void Send(std::string call, nlohmann::ordered_json record);
  std::vector<SentRecord> sent() const;

  void Tick(double now) { worker_.Tick(now); }
  void Stop() { worker_.Stop(); }
  std::thread::id threadId() const { return worker_.threadId(); }

 private:
  const char* svc_;
  SimulationContext context_;
  mutable std::mutex mutex_;
  bool started_ = false;
  bool ready_ = false;
  bool warned_ = false;
  double readyAt_ = 0;
  History<SentRecord> sent_;
  ServiceWorker worker_;  // last: stopped before the rest goes
};

// The app-analytics service answers its dependency check after the profile's delay and
// collects events once available and collecting.
class SimulatedAppAnalytics final : public AppAnalytics {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
  };

  SimulatedAppAnalytics(const ReadinessProfile& profile, SimulationContext context);
  ~SimulatedAppAnalytics() override;

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> onDone) override;
  void SetLogLevel(AnalyticsLogLevel level) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void SetConsent(const std::map<AnalyticsConsentType, AnalyticsConsentStatus>& consent) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;
  void ResetAnalyticsData() override;

  // The events the service has collected (available and collecting when logged).
  std::vector<Event> collected() const;
  std::map<AnalyticsConsentType, AnalyticsConsentStatus> consent() const;

  void Tick(double now) { worker_.Tick(now); }
  void Stop() { worker_.Stop(); }
  std::thread::id threadId() const { return worker_.threadId(); }

 private:
  const ReadinessProfile profile_;
  SimulationContext context_;
  mutable std::mutex mutex_;
  bool available_ = false;
  bool collecting_ = false;
  std::map<AnalyticsConsentType, AnalyticsConsentStatus> consent_;
  History<Event> collected_;
  ServiceWorker worker_;  // last
};

class SimulatedAttribution final : public Attribution {
 public:
  SimulatedAttribution(const ReadinessProfile& profile, SimulationContext context);
  void TrackAdRevenue(const AttributionAdRevenue& record) override;
  void TrackThirdPartySharing(const ThirdPartySharing& sharing) override;
  std::vector<SentRecord> sent() const { return sender_.sent(); }
  void Tick(double now) { sender_.Tick(now); }
  void Stop() { sender_.Stop(); }

 private:
  SimulationContext context_;
  Sender sender_;
};

class SimulatedSecondAnalytics final : public SecondAnalytics {
 public:
  SimulatedSecondAnalytics(const ReadinessProfile& profile, SimulationContext context);
  void ReportAdRevenue(const SecondAnalyticsAdRevenue& record) override;
  void ReportEvent(const std::string& name, const std::string& json) override;
  void ReportError(const std::string& condition, const std::string& message) override;
  std::vector<SentRecord> sent() const { return sender_.sent(); }
  void Tick(double now) { sender_.Tick(now); }
  void Stop() { sender_.Stop(); }

 private:
  SimulationContext context_;
  Sender sender_;
};

class SimulatedGameAnalytics final : public GameAnalytics {
 public:
  explicit SimulatedGameAnalytics(SimulationContext context);
  void Initialize() override;
  void AddDesignEvent(const std::string& eventId, std::optional<double> value) override;
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression) override;
  std::vector<SentRecord> sent() const { return sender_.sent(); }
  void Tick(double now) { sender_.Tick(now); }
  void Stop() { sender_.Stop(); }

 private:
  void Report(std::string call, nlohmann::ordered_json record);

  SimulationContext context_;
  std::mutex mutex_;
  bool initialized_ = false;
  // Reported before Initialize; sent then, the newest kept.
  History<std::pair<std::string, nlohmann::ordered_json>> held_;
  Sender sender_;
};

}  // namespace services
