// The simulated remote configuration (answered on the main thread after the profile's delay,
// failing offline) and remote-settings store (the profile's texts).
#pragma once

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/services/listeners.h"
#include "platform/services/profile.h"
#include "platform/services/remote_config.h"
#include "platform/services/remote_settings.h"
#include "platform/services/simulation.h"
#include "platform/services/worker.h"

namespace services {

// Puts profile data behind the RemoteConfig and RemoteSettings interfaces. The configuration side
// is driven by time: fetches wait in its worker until Tick releases them, and Stop drops those
// still queued. The settings side has neither thread nor clock.
class SimulatedDevice;

class SimulatedRemoteConfig final : public RemoteConfig {
 public:
  SimulatedRemoteConfig(const RemoteConfigProfile& profile, const SimulatedDevice& device,
                        SimulationContext context);
  ~SimulatedRemoteConfig() override;

  engine::Subscription OnFetchCompleted(
      std::function<void(const ConfigResponse&)> listener) override;
  void FetchConfigs(const ConfigAttributes& user, const ConfigAttributes& app) override;
  std::string GetJson(const std::string& key, const std::string& defaultValue) const override;

  void Tick(double now) { worker_.Tick(now); }
  void Stop() { worker_.Stop(); }

 private:
  const RemoteConfigProfile profile_;
  // Held by reference, so the device must outlive this object.
  const SimulatedDevice& device_;
  SimulationContext context_;
  mutable std::mutex mutex_;
  // Starts as an empty object, so GetJson returns the caller's default until a fetch succeeds.
  nlohmann::json applied_ = nlohmann::json::object();  // the configuration fetched last
  Listeners<ConfigResponse> completed_;
  // Declared last so that it is destroyed first, while the mutex, listeners and configuration its
  // callbacks use still exist.
  ServiceWorker worker_;  // last
};

class SimulatedRemoteSettings final : public RemoteSettings {
 public:
  explicit SimulatedRemoteSettings(const RemoteSettingsProfile& profile);
  std::string GetString(const std::string& key, const std::string& defaultValue) const override;
  bool HasKey(const std::string& key) const override;

 private:
  const std::map<std::string, std::string> texts_;
};

}  // namespace services
