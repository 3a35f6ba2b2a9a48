// Addresses as the web download service checks and logs them.
#include "platform/services/web_download.h"

#include "platform/services/os_bridge.h"

namespace services {

namespace {

// Takes addresses apart for checking and for logging. Split cuts the text into views of the
// caller's string, valid just as long as that string, and Join puts scheme, authority and path
// together again. RedactedAddress builds on both, IsWebAddress on Split, and AddressWithoutQuery
// needs neither.
struct AddressParts {
  std::string_view scheme;     // up to the ':'
  std::string_view authority;  // after "//", up to the path; without user information
  std::string_view path;
  std::string_view query;  // after '?', without the fragment
  bool hasQuery = false;
};

AddressParts Split(std::string_view url) {
  AddressParts parts;
  // Goes first, so a ':', '/' or '?' inside the fragment can't be taken for a separator.
  const auto fragment = url.find('#');
  if (fragment != std::string_view::npos) url = url.substr(0, fragment);
  const auto colon = url.find(':');
  // Without a colon everything, a query included, lands in path; RedactedAddress cuts that query
  // itself.
  if (colon == std::string_view::npos) {
    parts.path = url;
    return parts;
  }
  parts.scheme = url.substr(0, colon);
  std::string_view rest = url.substr(colon + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto end = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    // The last '@' ends the user information, so a@b@h leaves h.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
      authority.remove_prefix(at + 1);
    parts.authority = authority;
  }
  const auto question = rest.find('?');
  parts.path = rest.substr(0, question);
  if (question != std::string_view::npos) {
    parts.hasQuery = true;
    parts.query = rest.substr(question + 1);
  }
  return parts;
}

std::string Join(const AddressParts& parts, bool withAuthority) {
  std::string out(parts.scheme);
  out += ':';
  if (withAuthority) {
    out += "//";
    out += parts.authority;
  }
  out += parts.path;
  return out;
}

}  // namespace

std::string RedactedAddress(std::string_view url) {
  const AddressParts parts = Split(url);
  if (parts.scheme.empty()) return std::string(parts.path.substr(0, parts.path.find('?')));
  // AddressParts doesn't record whether "//" was there, so its position tells: right after the
  // colon, which is index 6 for https.
  std::string out = Join(parts, url.find("//") == parts.scheme.size() + 1);
  if (!parts.hasQuery) return out;
  out += '?';
  std::string_view query = parts.query;
  bool first = true;
  // Copies the names and drops the values: "id=5&lang" becomes "id=&lang", with no '=' added where
  // there was none.
  while (true) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!first) out += '&';
    first = false;
    const auto eq = pair.find('=');
    out += pair.substr(0, eq);
    if (eq != std::string_view::npos) out += '=';
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

std::string AddressWithoutQuery(std::string_view url) {
  const auto end = url.find_first_of("?#");
  return std::string(url.substr(0, end));
}

bool IsWebAddress(std::string_view url) {
  const std::string scheme = AddressScheme(url);
  if (scheme != "http" && scheme != "https") return false;
  const AddressParts parts = Split(url);
  // The scheme's length plus one skips the colon. A host left empty once the user information is
  // gone is refused.
  return url.substr(scheme.size() + 1).starts_with("//") && !parts.authority.empty();
}

}  // namespace services
