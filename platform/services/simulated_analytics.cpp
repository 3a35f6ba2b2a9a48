// The simulated analytics services.
#include "platform/services/simulated_analytics.h"

#include <algorithm>
#include <limits>

namespace services {

// Turns enum values into text and records what the game reports to four analytics services. Each
// report goes to the event log at the call, whether or not it is delivered. Three of the services
// then hand the same record to a Sender, which drops it while the service is not started or not
// ready, and otherwise has its worker thread add it to the sent list when it falls due. The app
// analytics service instead keeps its own list of events, open only after a successful dependency
// check and while collection is on. Each list shared with a worker is guarded by its owner's
// mutex.
const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // still warn when a new enumerator lacks a case; the other name functions follow the same
  // pattern.
  return "UnavailableOther";
}

const char* SecondAnalyticsAdTypeName(SecondAnalyticsAdType type) {
  switch (type) {
    case SecondAnalyticsAdType::Native:
      return "Native";
    case SecondAnalyticsAdType::Banner:
      return "Banner";
    case SecondAnalyticsAdType::Rewarded:
      return "Rewarded";
    case SecondAnalyticsAdType::Interstitial:
      return "Interstitial";
    case SecondAnalyticsAdType::Mrec:
      return "Mrec";
    case SecondAnalyticsAdType::AppOpen:
      return "AppOpen";
    case SecondAnalyticsAdType::Other:
      return "Other";
  }
  return "Other";
}

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  return "Start";
}

namespace {

const char* LogLevelName(AnalyticsLogLevel level) {
  switch (level) {
    case AnalyticsLogLevel::Verbose:
      return "verbose";
    case AnalyticsLogLevel::Debug:
      return "debug";
    case AnalyticsLogLevel::Info:
      return "info";
    case AnalyticsLogLevel::Warning:
      return "warning";
    case AnalyticsLogLevel::Error:
      return "error";
    case AnalyticsLogLevel::Assert:
      return "assert";
  }
  return "info";
}

const char* ConsentTypeName(AnalyticsConsentType type) {
  switch (type) {
    case AnalyticsConsentType::AdStorage:
      return "adStorage";
    case AnalyticsConsentType::AnalyticsStorage:
      return "analyticsStorage";
    case AnalyticsConsentType::AdUserData:
      return "adUserData";
    case AnalyticsConsentType::AdPersonalization:
      return "adPersonalization";
  }
  return "adStorage";
}

// The visit keeps each value's own type, so a number stays a number in the JSON. A repeated name
// keeps only its last value: ("level", 1) then ("level", 2) gives {"level": 2}. An empty list
// gives {}, not null.
nlohmann::ordered_json Parameters(const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& p : parameters)
    std::visit([&](const auto& value) { out[p.name] = value; }, p.value);
  return out;
}

}  // namespace

Sender::Sender(const char* svc, SimulationContext context)
    : svc_(svc), context_(context), worker_(svc, context.log) {}

Sender::~Sender() {
  // Posted jobs capture this and use mutex_ and sent_, so the worker must end before those members
  // go.
  worker_.Stop();
}

// `readyAt` is a time on the clock, not a delay. With `ready` false the sender counts as started
// but still drops every record, which only changes the wording of the warning.
void Sender::Start(bool ready, double readyAt) {
  std::lock_guard lock(mutex_);
  started_ = true;
  ready_ = ready;
  readyAt_ = readyAt;
}

// Before readiness a record waits, but before Start it is lost. With readyAt_ at 13, a record sent
// at 11 is due at 13 and one sent at 20 is due at 20.
void Sender::Send(std::string call, nlohmann::ordered_json record) {
  double due = 0;
  {
    std::lock_guard lock(mutex_);
    if (!started_ || !ready_) {
      // One warning per sender: warned_ stays set even after a later Start, so further losses are
      // silent.
      if (!warned_)
        context_.log.Warning(
            std::string(svc_) +
            (started_ ? ": the service did not start" : ": the service is not started") +
            "; what is reported is not sent");
      warned_ = true;
      return;
    }
    due = std::max(context_.clock.Now(), readyAt_);
  }
  // Posted after the lock is released, since the job takes the same mutex on the worker thread.
  // The lambda is mutable so that the captured text and record can be moved into the list.
  worker_.Post(due, [this, call = std::move(call), record = std::move(record)]() mutable {
    std::lock_guard lock(mutex_);
    sent_.Add(SentRecord{std::move(call), std::move(record)});
  });
}

std::vector<SentRecord> Sender::sent() const {
  std::lock_guard lock(mutex_);
  return sent_.Items();
}

SimulatedAppAnalytics::SimulatedAppAnalytics(const ReadinessProfile& profile,
                                             SimulationContext context)
    : profile_(profile), context_(context), worker_("analytics", context.log) {}

SimulatedAppAnalytics::~SimulatedAppAnalytics() {
  worker_.Stop();
}

// The answer comes on the worker thread: asked at 5 with a delay of 2, it is due at 7. available_
// is set before the callback runs, so an event logged from inside it can already be collected, and
// the lock is released first because LogEvent takes it too.
void SimulatedAppAnalytics::CheckAndFixDependencies(std::function<void(DependencyStatus)> onDone) {
  context_.events.Append("analytics", "CheckAndFixDependencies");
  worker_.Post(context_.clock.Now() + profile_.delay, [this, onDone = std::move(onDone)] {
    const auto status =
        profile_.ready ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
    {
      std::lock_guard lock(mutex_);
      available_ = profile_.ready;
    }
    if (onDone) onDone(status);
  });
}

void SimulatedAppAnalytics::SetLogLevel(AnalyticsLogLevel level) {
  context_.events.Append("analytics", "SetLogLevel", {{"level", LogLevelName(level)}});
}

// Affects later events only; turning collection off leaves what was already collected in place.
void SimulatedAppAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
  context_.events.Append("analytics", "SetAnalyticsCollectionEnabled", {{"enabled", enabled}});
  std::lock_guard lock(mutex_);
  collecting_ = enabled;
}

void SimulatedAppAnalytics::SetConsent(
    const std::map<AnalyticsConsentType, AnalyticsConsentStatus>& consent) {
  nlohmann::ordered_json args = nlohmann::ordered_json::object();
  for (const auto& [type, status] : consent)
    args[ConsentTypeName(type)] = status == AnalyticsConsentStatus::Granted ? "granted" : "denied";
  context_.events.Append("analytics", "SetConsent", std::move(args));
  std::lock_guard lock(mutex_);
  // Merged, not replaced: a type missing from this call keeps the status it was given earlier.
  for (const auto& [type, status] : consent) consent_[type] = status;
}

void SimulatedAppAnalytics::LogEvent(const std::string& name,
                                     const std::vector<AnalyticsParameter>& parameters) {
  context_.events.Append("analytics", "LogEvent",
                         {{"name", name}, {"parameters", Parameters(parameters)}});
  std::lock_guard lock(mutex_);
  // An event that arrives too early or while collection is off is not held for later; only its
  // line in the event log remains.
  if (available_ && collecting_) collected_.Add(Event{name, parameters});
}

// Clears the collected events only; consent, availability and the collection switch stay as they
// are.
void SimulatedAppAnalytics::ResetAnalyticsData() {
  context_.events.Append("analytics", "ResetAnalyticsData");
  std::lock_guard lock(mutex_);
  collected_.Clear();
}

std::vector<SimulatedAppAnalytics::Event> SimulatedAppAnalytics::collected() const {
  std::lock_guard lock(mutex_);
  return collected_.Items();
}

std::map<AnalyticsConsentType, AnalyticsConsentStatus> SimulatedAppAnalytics::consent() const {
  std::lock_guard lock(mutex_);
  return consent_;
}

SimulatedAttribution::SimulatedAttribution(const ReadinessProfile& profile,
                                           SimulationContext context)
    : context_(context), sender_("attribution", context) {
  // Started at construction, so the profile's delay counts from there and not from the first
  // record.
  sender_.Start(profile.ready, context.clock.Now() + profile.delay);
}

void SimulatedAttribution::TrackAdRevenue(const AttributionAdRevenue& record) {
  nlohmann::ordered_json args = {
      {"source", record.source}, {"revenue", record.revenue}, {"currency", record.currency}};
  // An absent optional leaves its key out altogether instead of writing null.
  if (record.adRevenueNetwork) args["adRevenueNetwork"] = *record.adRevenueNetwork;
  if (record.adRevenueUnit) args["adRevenueUnit"] = *record.adRevenueUnit;
  context_.events.Append("attribution", "TrackAdRevenue", args);
  sender_.Send("TrackAdRevenue", std::move(args));
}

void SimulatedAttribution::TrackThirdPartySharing(const ThirdPartySharing& sharing) {
  nlohmann::ordered_json args = nlohmann::ordered_json::object();
  // Here an unset value is written as null, which keeps it distinct from an explicit false.
  args["enabled"] = sharing.enabled ? nlohmann::ordered_json(*sharing.enabled) : nullptr;
  args["granularOptions"] = nlohmann::ordered_json::object();
  // A partner whose options are empty never enters the inner loop and so does not appear in the
  // record.
  for (const auto& [partner, options] : sharing.granularOptions)
    for (const auto& [key, value] : options) args["granularOptions"][partner][key] = value;
  context_.events.Append("attribution", "TrackThirdPartySharing", args);
  sender_.Send("TrackThirdPartySharing", std::move(args));
}

SimulatedSecondAnalytics::SimulatedSecondAnalytics(const ReadinessProfile& profile,
                                                   SimulationContext context)
    : context_(context), sender_("second_analytics", context) {
  sender_.Start(profile.ready, context.clock.Now() + profile.delay);
}

void SimulatedSecondAnalytics::ReportAdRevenue(const SecondAnalyticsAdRevenue& record) {
  nlohmann::ordered_json args = {{"amount", record.amount},
                                 {"currency", record.currency},
                                 {"adType", SecondAnalyticsAdTypeName(record.adType)},
                                 {"adNetwork", record.adNetwork},
                                 {"adUnitId", record.adUnitId}};
  if (record.placement) args["placement"] = *record.placement;
  context_.events.Append("second_analytics", "ReportAdRevenue", args);
  sender_.Send("ReportAdRevenue", std::move(args));
}

void SimulatedSecondAnalytics::ReportEvent(const std::string& name, const std::string& json) {
  // The JSON text is stored as a plain string, not parsed, so malformed text is recorded
  // unchanged.
  nlohmann::ordered_json args = {{"name", name}, {"json", json}};
  context_.events.Append("second_analytics", "ReportEvent", args);
  sender_.Send("ReportEvent", std::move(args));
}

void SimulatedSecondAnalytics::ReportError(const std::string& condition,
                                           const std::string& message) {
  nlohmann::ordered_json args = {{"condition", condition}, {"message", message}};
  context_.events.Append("second_analytics", "ReportError", args);
  sender_.Send("ReportError", std::move(args));
}

SimulatedGameAnalytics::SimulatedGameAnalytics(SimulationContext context)
    : context_(context), sender_("game_analytics", context) {}

// A repeated call is logged but does nothing more. The lock is held until the held records are
// handed over, so a report from another thread waits and goes after them. Start must come before
// the first Send, or the sender would drop the records.
void SimulatedGameAnalytics::Initialize() {
  context_.events.Append("game_analytics", "Initialize");
  std::lock_guard lock(mutex_);
  if (initialized_) return;
  initialized_ = true;
  // Held events go out now, in the order they came.
  sender_.Start(true, context_.clock.Now());
  for (auto& [call, record] : held_) sender_.Send(std::move(call), std::move(record));
  held_.Clear();
}

// Holding records here keeps early ones from reaching a sender that is not started and would drop
// them.
void SimulatedGameAnalytics::Report(std::string call, nlohmann::ordered_json record) {
  std::lock_guard lock(mutex_);
  if (initialized_)
    sender_.Send(std::move(call), std::move(record));
  else
    held_.Add({std::move(call), std::move(record)});
}

void SimulatedGameAnalytics::AddDesignEvent(const std::string& eventId,
                                            std::optional<double> value) {
  nlohmann::ordered_json args = {{"eventId", eventId}};
  // Tests presence, not the number: a value of 0 is still written.
  if (value) args["value"] = *value;
  context_.events.Append("game_analytics", "AddDesignEvent", args);
  Report("AddDesignEvent", std::move(args));
}

void SimulatedGameAnalytics::AddProgressionEvent(ProgressionStatus status,
                                                 const std::string& progression) {
  nlohmann::ordered_json args = {{"status", ProgressionStatusName(status)},
                                 {"progression", progression}};
  context_.events.Append("game_analytics", "AddProgressionEvent", args);
  Report("AddProgressionEvent", std::move(args));
}

}  // namespace services
