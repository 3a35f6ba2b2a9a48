// Store addresses and the opening of links.
#include "promo/store_link.h"

#include <cctype>
#include <cstdio>

#include "platform/engine/world.h"
#include "platform/services/os_bridge.h"
#include "screens/grown_ups_gate.h"

namespace promo {

std::string PercentEncoded(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  return out;
}

std::string MarketAddress(std::string_view applicationId) {
  return "market://details?id=" + PercentEncoded(applicationId);
}

std::string StoreWebAddress(std::string_view detailsAddress, std::string_view applicationId) {
  return std::string(detailsAddress) + PercentEncoded(applicationId);
}

bool OpenStoreLink(engine::World& world, const std::string& address, std::string_view logPrefix) {
  const std::string prefix(logPrefix);
  if (!services::IsOpenableAddress(address)) {
    world.log().Error(prefix + "the address \"" + address + "\" is not one the game opens");
    return false;
  }
  return screens::GrownUpsGate::Ask(world, "store page", [w = &world, address, prefix] {
    auto* os = w->service<services::OsBridge>();
    if (os == nullptr) {
      w->log().Warning(prefix + "no system to open \"" + address + "\" with");
      return;
    }
    os->OpenUrl(address);
  });
}

}  // namespace promo
