// The engine's remote-settings store: texts by key, as delivered with the last session.
#pragma once

#include <string>

namespace services {

class RemoteSettings {
 public:
  virtual ~RemoteSettings() = default;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
  virtual bool HasKey(const std::string& key) const = 0;
};

}  // namespace services
