// Addresses the game hands to the system.
#include "platform/services/os_bridge.h"

#include <cctype>

namespace services {

std::string AddressScheme(std::string_view address) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    const bool ok =
        std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

bool IsOpenableAddress(std::string_view address) {
  const std::string scheme = AddressScheme(address);
  return scheme == "http" || scheme == "https" || scheme == "market";
}

}  // namespace services
