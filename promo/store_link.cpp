// Store addresses and the opening of links.
#include "promo/store_link.h"

#include "platform/engine/world.h"
#include "platform/services/os_bridge.h"
#include "screens/grown_ups_gate.h"

namespace promo {

// Builds store addresses by appending a percent-encoded identifier, and opens an address in two
// stages: a check up front, then a gate whose callback reaches the system only after a pass.
std::string MarketAddress(std::string_view applicationId) {
  return "market://details?id=" + services::PercentEncoded(applicationId);
}

std::string StoreWebAddress(std::string_view detailsAddress, std::string_view applicationId) {
  return std::string(detailsAddress) + services::PercentEncoded(applicationId);
}

bool OpenStoreLink(engine::World& world, const std::string& address, std::string_view logPrefix) {
  const std::string prefix(logPrefix);
  if (!services::IsOpenableAddress(address)) {
    world.log().Error(prefix + "the address " + services::QuotedAddress(address) +
                      " is not one the game opens");
    return false;
  }
  // True means only that the question was put; the link opens later, if at all. The callback
  // outlives this call, so it holds copies of the address and prefix.
  return screens::GrownUpsGate::Ask(world, "store page", [w = &world, address, prefix] {
    auto* os = w->service<services::OsBridge>();
    if (os == nullptr) {
      w->log().Warning(prefix + "no system to open " + services::QuotedAddress(address) + " with");
      return;
    }
    os->OpenUrl(address);
  });
}

}  // namespace promo
