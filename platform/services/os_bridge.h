// The operating system as the game sees it: toasts, addresses, the Wi-Fi picker, and the
// monetization plugin's log sink and advertising identifier.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace services {

// The address's scheme in lower case ("https"), or empty when it has none: a letter, then
// letters, digits, '+', '-' or '.', up to the first ':'.
std::string AddressScheme(std::string_view address);
// Whether the game may hand the address to the system: an http, https or market address
// without control characters or blanks.
bool IsOpenableAddress(std::string_view address);
// The address in double quotes for a message, control characters escaped, so that it stays
// on its line of the log.
std::string QuotedAddress(std::string_view address);
// The text as an address's query value: anything but unreserved characters is
// percent-encoded, so an identifier can never add parameters or end the address.
std::string PercentEncoded(std::string_view text);

// The program provides one (a simulation on the desktop and in tests) through
// World::SetService.
class OsBridge {
 public:
  virtual ~OsBridge() = default;
  // Opens an address with the system (a browser or the store). Addresses are data, never
  // commands: an implementation must not pass them through a shell.
  virtual void OpenUrl(const std::string& address) = 0;
  virtual void ShowToast(const std::string& message, bool isLong) = 0;
  // False when the picker could not be opened.
  virtual bool OpenWifiPicker() = 0;

  // The monetization plugin: its log sink ("logMessage", "logWarning", "logError") and the
  // advertising identifier ("getAdvertisingId"), empty when it cannot be had.
  virtual void LogMessage(const std::string& message) = 0;
  virtual void LogWarning(const std::string& message) = 0;
  virtual void LogError(const std::string& message) = 0;
  virtual std::optional<std::string> GetAdvertisingId() = 0;
};

}  // namespace services
