// The remote-configuration service: a fetch with attributes, a completion with a status on the
// main thread (at the end of a frame), then the fetched configuration read by key.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/engine/world.h"

namespace services {

enum class ConfigRequestStatus { Success, Failed };

struct ConfigResponse {
  ConfigRequestStatus status = ConfigRequestStatus::Failed;
};

using ConfigAttributes = std::map<std::string, std::string>;

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  virtual engine::Subscription OnFetchCompleted(
      std::function<void(const ConfigResponse&)> listener) = 0;
  virtual void FetchConfigs(const ConfigAttributes& user, const ConfigAttributes& app) = 0;
  // The value under `key` as JSON text (a text value as it is), or `defaultValue` when the
  // configuration fetched last has no such key.
  virtual std::string GetJson(const std::string& key, const std::string& defaultValue) const = 0;
};

}  // namespace services
