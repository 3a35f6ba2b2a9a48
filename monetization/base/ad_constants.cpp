// The monetization flags, the internet check and the test ad units.
#include "monetization/base/ad_constants.h"

#include "keys/prefs_keys.h"
#include "monetization/base/mobile_toast.h"
#include "platform/engine/prefs.h"
#include "platform/engine/world.h"
#include "platform/services/device.h"

namespace monetization {

// Answers the layer's yes-or-no questions from the device service and the preferences, and writes
// the two stored flags. Nothing is cached here: each question reads its source again, so a flag
// written by AcceptPolicy or EnableLogs needs no further notice to its readers.
bool AdConstants::InternetAvailable(engine::World& world) {
  const auto* device = world.service<services::Device>();
  if (!device) {
    // Nothing reports the network as unreachable.
    world.log().Warning("AdConstants: no device service; the network is taken as reachable");
    return true;
  }
  return device->InternetReachability() != services::NetworkReachability::NotReachable;
}

bool AdConstants::PolicyAccepted(engine::World& world) {
  return keys::EqualsOne(world.prefs(), keys::kPrivacyPolicy);
}

bool AdConstants::UseLogs(engine::World& world) {
  // The editor test comes first, so the stored flag is not even read there.
  return world.options().isEditor || keys::EqualsOne(world.prefs(), keys::kUseLogs);
}

void AdConstants::AcceptPolicy(engine::World& world) {
  world.prefs().SetInt(keys::kPrivacyPolicy, 1);
  world.prefs().Flush();
}

void AdConstants::EnableLogs(engine::World& world) {
  // Show never throws, so a failed toast cannot keep the flag from being saved.
  MobileToast::Show(world, "Logs Enabled", false);
  // This only stores the choice; MonetizationDebugger::OnGUI switches the running log on itself
  // after this call.
  world.prefs().SetInt(keys::kUseLogs, 1);
  world.prefs().Flush();
}

std::optional<std::string> AdConstants::GetAdmobTestID(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
    case AdFormat::MREC:  // the medium rectangle is served from the banner unit
      return "ca-app-pub-3940256099942544/6300978111";
    case AdFormat::Interstitial:
      return "ca-app-pub-3940256099942544/1033173712";
    case AdFormat::Rewarded:
      return "ca-app-pub-3940256099942544/5224354917";
    case AdFormat::AppOpen:
      return "ca-app-pub-3940256099942544/9257395921";
    case AdFormat::NativeAd:
      return "ca-app-pub-3940256099942544/2247696110";
    case AdFormat::RewardedInt:
      break;
  }
  // Reached for RewardedInt and for a number outside the enumeration, so callers must check for an
  // empty result.
  return std::nullopt;
}

}  // namespace monetization
