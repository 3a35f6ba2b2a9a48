// The operating system as the game sees it: toasts, opening web addresses and store pages,
// the Wi-Fi picker. The program provides one (a simulation on the desktop and in tests)
// through World::SetService.
#pragma once

#include <string>

namespace services {

class OsBridge {
 public:
  virtual ~OsBridge() = default;
  // Opens an address with the system (a browser or the store). Addresses are data, never
  // commands: an implementation must not pass them through a shell.
  virtual void OpenUrl(const std::string& address) = 0;
  virtual void ShowToast(const std::string& message, bool isLong) = 0;
  virtual void OpenWifiPicker() = 0;
};

}  // namespace services
