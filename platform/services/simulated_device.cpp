// The simulated device and OS bridge.
#include "platform/services/simulated_device.h"

#include <cmath>
#include <ctime>

namespace services {

namespace {

// Answers the game's device and system calls from the profile and keeps a record of them. Local
// time is one starting value plus the services' clock, so it moves with that clock and not with
// the computer's. The bridge logs requests as events, shows toasts and the Wi-Fi sheet through the
// overlays, and keeps histories under its mutex for the const getters. The sheet's answer comes
// back through WifiChosen, which can switch the device's network on, so the device has to outlive
// the bridge.
std::chrono::local_seconds ComputerLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  using namespace std::chrono;
  // tm_year counts from 1900 and tm_mon from 0: 126 and 0 become January 2026.
  const year_month_day date{year{local.tm_year + 1900},
                            month(static_cast<unsigned>(local.tm_mon + 1)),
                            day(static_cast<unsigned>(local.tm_mday))};
  return local_days{date} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

}  // namespace

// start_ is set back by the whole seconds the clock already shows. With a profile time of 10:00:00
// and the clock at 3.7, start_ is 09:59:57 and LocalTime() gives 10:00:00 at that moment.
SimulatedDevice::SimulatedDevice(const DeviceProfile& profile, SimulationContext context)
    : profile_(profile),
      context_(context),
      reachable_(profile.networkReachable),
      start_(profile.localTime.value_or(ComputerLocalTime()) -
             std::chrono::seconds(static_cast<long long>(std::floor(context.clock.Now())))) {}

NetworkReachability SimulatedDevice::InternetReachability() const {
  return networkReachable() ? NetworkReachability::ViaLocalAreaNetwork
                            : NetworkReachability::NotReachable;
}

std::chrono::local_seconds SimulatedDevice::LocalTime() const {
  // A microsecond of slack: frame times summed on the virtual clock fall a hair short of
  // whole seconds.
  return start_ +
         std::chrono::seconds(static_cast<long long>(std::floor(context_.clock.Now() + 1e-6)));
}

// The release store pairs with the acquire load in networkReachable(), so other threads can read
// the switch without a lock. The event is logged on every call, even when the value stays the
// same.
void SimulatedDevice::SetNetworkReachable(bool reachable) {
  reachable_.store(reachable, std::memory_order_release);
  context_.events.Append("device", "SetNetworkReachable", {{"reachable", reachable}});
}

SimulatedOsBridge::SimulatedOsBridge(const OsBridgeProfile& profile, SimulatedDevice& device,
                                     SimulationContext context)
    : profile_(profile), device_(device), context_(context) {}

// WifiChosen zeroes wifiSheet_ before it closes a sheet, so a nonzero id here belongs to a picker
// nobody has answered.
SimulatedOsBridge::~SimulatedOsBridge() {
  std::lock_guard lock(mutex_);
  if (wifiSheet_ != 0) context_.overlays.CloseSheet(wifiSheet_);
}

// A refused address returns before the toast and the history, so openedAddresses() lists only
// addresses that passed the check.
void SimulatedOsBridge::OpenUrl(const std::string& address) {
  if (!IsOpenableAddress(address)) {
    context_.events.Append("os", "OpenUrl", {{"address", address}, {"refused", true}});
    context_.log.Error("os: refused to open " + QuotedAddress(address) +
                       ": only http, https and market addresses without control characters or "
                       "blanks are opened");
    return;
  }
  context_.events.Append("os", "OpenUrl", {{"address", address}});
  // A phone would leave the game for the browser or the store here; the simulation opens
  // nothing, so it says on the screen what a phone would have opened.
  context_.overlays.ShowToast(
      std::string(AddressScheme(address) == "market" ? "Opening in the store: "
                                                     : "Opening in the browser: ") +
          address,
      /*isLong=*/true);
  std::lock_guard lock(mutex_);
  opened_.Add(address);
}

void SimulatedOsBridge::ShowToast(const std::string& message, bool isLong) {
  context_.events.Append("os", "ShowToast", {{"message", message}, {"long", isLong}});
  context_.overlays.ShowToast(message, isLong);
  std::lock_guard lock(mutex_);
  toasts_.Add(Toast{message, isLong});
}

// The result says whether the profile has a picker. A call while a sheet is up still counts in
// wifiPicker_ and returns true, but opens no second sheet.
bool SimulatedOsBridge::OpenWifiPicker() {
  context_.events.Append("os", "OpenWifiPicker", {{"opened", profile_.wifiPicker}});
  if (!profile_.wifiPicker) return false;
  std::lock_guard lock(mutex_);
  ++wifiPicker_;
  if (wifiSheet_ != 0) return true;  // one picker at a time
  OverlaySheet sheet;
  sheet.svc = "os";
  sheet.kind = "wifiPicker";
  sheet.title = "Wi-Fi";
  // The order matters: WifiChosen receives the index and takes 0 as the network, anything else as
  // closing.
  sheet.choices = {kWifiNetwork, kWifiClose};
  // The destructor closes the sheet, so its handler never outlives the bridge.
  wifiSheet_ = context_.overlays.OpenSheet(std::move(sheet),
                                           [this](std::size_t choice) { WifiChosen(choice); });
  return true;
}

void SimulatedOsBridge::WifiChosen(std::size_t choice) {
  int sheet = 0;
  {
    std::lock_guard lock(mutex_);
    // Taking the id and leaving 0 in one locked step lets only the first answer through. The lock
    // ends here, before the calls into the device and the overlays.
    std::swap(sheet, wifiSheet_);
  }
  if (sheet == 0) return;  // already answered
  const bool network = choice == 0;
  context_.events.Append("os", "WifiPickerChoice",
                         {{"choice", network ? kWifiNetwork : kWifiClose}});
  if (network) device_.SetNetworkReachable(true);
  context_.overlays.CloseSheet(sheet);
}

void SimulatedOsBridge::LogMessage(const std::string& message) {
  context_.events.Append("os", "LogMessage", {{"message", message}});
  context_.log.Info("monetization: " + message);
}

void SimulatedOsBridge::LogWarning(const std::string& message) {
  context_.events.Append("os", "LogWarning", {{"message", message}});
  context_.log.Warning("monetization: " + message);
}

void SimulatedOsBridge::LogError(const std::string& message) {
  context_.events.Append("os", "LogError", {{"message", message}});
  context_.log.Error("monetization: " + message);
}

std::optional<std::string> SimulatedOsBridge::GetAdvertisingId() {
  // The identifier is personal data: the log says only whether there was one.
  context_.events.Append("os", "GetAdvertisingId", {{"found", profile_.advertisingId.has_value()}});
  return profile_.advertisingId;
}

// Returns a copy made under the lock, so the caller can walk it while new addresses are added.
std::vector<std::string> SimulatedOsBridge::openedAddresses() const {
  std::lock_guard lock(mutex_);
  return opened_.Items();
}

std::vector<SimulatedOsBridge::Toast> SimulatedOsBridge::toasts() const {
  std::lock_guard lock(mutex_);
  return toasts_.Items();
}

int SimulatedOsBridge::wifiPickerOpened() const {
  std::lock_guard lock(mutex_);
  return wifiPicker_;
}

}  // namespace services
