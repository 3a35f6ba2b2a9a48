// The device the game runs on: network reachability, memory, language, operating system,
// application identity and the local date and time.
#pragma once

#include <chrono>
#include <string>

namespace services {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Device {
 public:
  virtual ~Device() = default;
  virtual NetworkReachability InternetReachability() const = 0;
  virtual int SystemMemorySize() const = 0;         // megabytes
  virtual std::string SystemLanguage() const = 0;   // the language's English name, "English"
  virtual std::string OperatingSystem() const = 0;  // e.g. "Android OS 13 / API-33"
  virtual std::string ApplicationIdentifier() const = 0;
  virtual std::string ApplicationVersion() const = 0;
  // The device's clock in its own time zone.
  virtual std::chrono::local_seconds LocalTime() const = 0;
};

}  // namespace services
