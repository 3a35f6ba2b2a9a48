// The simulated device (facts from the profile, a network switch that flips while the game
// runs) and OS bridge (records what the game asks of the system; opens nothing for real).
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/device.h"
#include "platform/services/os_bridge.h"
#include "platform/services/profile.h"
#include "platform/services/simulation.h"

namespace services {

class SimulatedDevice final : public Device {
 public:
  SimulatedDevice(const DeviceProfile& profile, SimulationContext context);

  NetworkReachability InternetReachability() const override;
  int SystemMemorySize() const override { return profile_.memoryMb; }
  std::string SystemLanguage() const override { return profile_.language; }
  std::string OperatingSystem() const override { return profile_.os; }
  std::string ApplicationIdentifier() const override { return profile_.appId; }
  std::string ApplicationVersion() const override { return profile_.appVersion; }
  std::chrono::local_seconds LocalTime() const override;

  // The network switch; the event log records each change.
  void SetNetworkReachable(bool reachable);
  bool networkReachable() const { return reachable_.load(std::memory_order_acquire); }

 private:
  const DeviceProfile profile_;
  SimulationContext context_;
  std::atomic<bool> reachable_;
  std::chrono::local_seconds start_;  // local time when the services' clock read 0
};

// Opens only http, https and market addresses, and those only on paper: the address is
// recorded (for the window to show), never handed to a shell or a browser. The Wi-Fi picker
// is a sheet: picking a network switches the device's network on, "Close" leaves it be.
class SimulatedOsBridge final : public OsBridge {
 public:
  struct Toast {
    std::string message;
    bool isLong = false;
  };
  static constexpr const char* kWifiNetwork = "Home network";
  static constexpr const char* kWifiClose = "Close";

  SimulatedOsBridge(const OsBridgeProfile& profile, SimulatedDevice& device,
                    SimulationContext context);
  ~SimulatedOsBridge() override;  // takes its picker off the screen
  SimulatedOsBridge(const SimulatedOsBridge&) = delete;
  SimulatedOsBridge& operator=(const SimulatedOsBridge&) = delete;

  void OpenUrl(const std::string& address) override;
  void ShowToast(const std::string& message, bool isLong) override;
  bool OpenWifiPicker() override;
  void LogMessage(const std::string& message) override;
  void LogWarning(const std::string& message) override;
  void LogError(const std::string& message) override;
  std::optional<std::string> GetAdvertisingId() override;

  std::vector<std::string> openedAddresses() const;
  std::vector<Toast> toasts() const;
  int wifiPickerOpened() const;

 private:
  void WifiChosen(std::size_t choice);

  const OsBridgeProfile profile_;
  SimulatedDevice& device_;
  SimulationContext context_;
  mutable std::mutex mutex_;
  History<std::string> opened_;
  History<Toast> toasts_;
  int wifiPicker_ = 0;
  int wifiSheet_ = 0;  // the picker on the screen, 0: none
};

}  // namespace services
