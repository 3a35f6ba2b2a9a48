// The simulated remote configuration and remote-settings store.
#include "platform/services/simulated_remote.h"

#include "platform/services/simulated_device.h"

namespace services {

namespace {

// Answers configuration and settings lookups from a profile. A fetch is logged, its outcome fixed,
// and a callback queued on the worker; when a later Tick runs it, the payload replaces the applied
// configuration and then the listeners hear the result. GetJson reads that configuration under the
// same mutex, while the settings texts stay as constructed and need no lock.
nlohmann::ordered_json Attributes(const ConfigAttributes& attributes) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, value] : attributes) out[key] = value;
  return out;
}

}  // namespace

SimulatedRemoteConfig::SimulatedRemoteConfig(const RemoteConfigProfile& profile,
                                             const SimulatedDevice& device,
                                             SimulationContext context)
    : profile_(profile),
      device_(device),
      context_(context),
      worker_("remote_config", context.log) {}

SimulatedRemoteConfig::~SimulatedRemoteConfig() {
  worker_.Stop();
}

engine::Subscription SimulatedRemoteConfig::OnFetchCompleted(
    std::function<void(const ConfigResponse&)> listener) {
  return completed_.Add(std::move(listener));
}

// The attributes go into the event log and nowhere else: they don't influence the payload.
void SimulatedRemoteConfig::FetchConfigs(const ConfigAttributes& user,
                                         const ConfigAttributes& app) {
  context_.events.Append("remote_config", "FetchConfigs",
                         {{"user", Attributes(user)}, {"app", Attributes(app)}});
  // Whether the fetch reaches the service is decided when it is made.
  const bool success = profile_.success && device_.networkReachable();
  // The service reports on the main thread.
  worker_.PostMain(context_.clock.Now() + profile_.delay, [this, success] {
    if (success) {
      // Held for the assignment alone: a listener invoked below may call GetJson, which locks this
      // non-recursive mutex again. A failed fetch keeps the earlier configuration.
      std::lock_guard lock(mutex_);
      applied_ = profile_.payload;
    }
    completed_.Invoke(
        ConfigResponse{success ? ConfigRequestStatus::Success : ConfigRequestStatus::Failed});
  });
}

std::string SimulatedRemoteConfig::GetJson(const std::string& key,
                                           const std::string& defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = applied_.find(key);
  if (it == applied_.end()) return defaultValue;
  // A string comes back bare, other values as compact JSON text: the number 5 gives "5", true
  // gives "true".
  if (it->is_string()) return it->get<std::string>();
  // Invalid UTF-8 inside a value is replaced; the strict handler would throw.
  return it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SimulatedRemoteSettings::SimulatedRemoteSettings(const RemoteSettingsProfile& profile)
    : texts_(profile.texts) {}

std::string SimulatedRemoteSettings::GetString(const std::string& key,
                                               const std::string& defaultValue) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? defaultValue : it->second;
}

// Tells a stored text that equals the caller's default from a missing key.
bool SimulatedRemoteSettings::HasKey(const std::string& key) const {
  return texts_.contains(key);
}

}  // namespace services
