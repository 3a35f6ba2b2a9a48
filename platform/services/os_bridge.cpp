// Addresses the game hands to the system.
#include "platform/services/os_bridge.h"

#include <cctype>
#include <nlohmann/json.hpp>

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
  // An address is one word: a control character or a blank could end it early or carry
  // more than an address (a second header line) to whatever reads it.
  for (const char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F) return false;
  }
  const std::string scheme = AddressScheme(address);
  return scheme == "http" || scheme == "https" || scheme == "market";
}

std::string QuotedAddress(std::string_view address) {
  return nlohmann::json(std::string(address))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace services
