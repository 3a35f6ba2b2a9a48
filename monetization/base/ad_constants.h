// The monetization flags kept in the preferences ("PrivacyPolicy", "UseLogs"), the internet
// check and the ad network's public test ad units. Main thread.
#pragma once

#include <optional>
#include <string>

#include "monetization/base/ad_types.h"

namespace engine {
class World;
}

namespace monetization {

class AdConstants {
 public:
  AdConstants() = delete;

  // True unless the device reports the network as not reachable (carrier and local network
  // both count); asked anew each time, without testing a real connection.
  static bool InternetAvailable(engine::World& world);
  // "PrivacyPolicy" holds exactly 1.
  static bool PolicyAccepted(engine::World& world);
  // Always inside the development editor; otherwise "UseLogs" holds exactly 1.
  static bool UseLogs(engine::World& world);
  // Writes "PrivacyPolicy" = 1 and saves the preferences at once: they are on disk when this
  // returns (one of the game's two waits for the disk; other saves never wait).
  static void AcceptPolicy(engine::World& world);
  // Shows the short toast "Logs Enabled", writes "UseLogs" = 1 and saves at once, on disk
  // when this returns.
  static void EnableLogs(engine::World& world);
  // The test ad unit of a format; none for RewardedInt.
  static std::optional<std::string> GetAdmobTestID(AdFormat format);
};

}  // namespace monetization
