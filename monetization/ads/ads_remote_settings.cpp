// The remote ad settings' JSON form, written in member order and read leniently: what a
// document gets wrong falls back to the default for that member only.
#include "monetization/ads/ads_remote_settings.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/engine/json_input.h"

namespace monetization {

namespace {

// A missing member leaves `out` untouched, so the default already in it stands and nothing is
// reported. A member that is present with another type, null included, also keeps the default but
// adds a problem.
void ReadBool(const nlohmann::json& doc, const char* name, bool& out,
              std::vector<std::string>& problems) {
  const auto it = doc.find(name);
  if (it == doc.end()) return;
  if (it->is_boolean())
    out = it->get<bool>();
  else
    problems.push_back(std::string(name) + " is not true or false");
}

void ReadInt(const nlohmann::json& doc, const char* name, int& out,
             std::vector<std::string>& problems) {
  // Whole numbers only: 20 is accepted, while 20.0 is parsed as a floating-point number and ends
  // in the last problem below.
  const auto it = doc.find(name);
  if (it == doc.end()) return;
  if (it->is_number_integer()) {
    // Unsigned numbers are compared as unsigned: past the signed range they would wrap.
    const auto value = it->get<std::int64_t>();
    // 18446744073709551615 would turn into -1 as a signed value and pass the signed test, so the
    // unsigned branch rejects it first.
    if (it->is_number_unsigned() ? it->get<std::uint64_t>() <= std::uint64_t{INT_MAX}
                                 : value >= INT_MIN && value <= INT_MAX) {
      out = static_cast<int>(value);
    } else {
      problems.push_back(std::string(name) + " is out of range");
    }
    return;
  }
  problems.push_back(std::string(name) + " is not a whole number");
}

}  // namespace

// The ordered document keeps the order of these assignments; the plain json type would sort the
// names. The names must match those ParseRemoteSettings looks up, or a stored value reads back as
// its default.
std::string AdsRemoteSettings::ToJson() const {
  nlohmann::ordered_json doc;
  doc["ShowInternetPopup"] = ShowInternetPopup;
  doc["ShowMediationOn2GB"] = ShowMediationOn2GB;
  doc["NextInterstitialDelay"] = NextInterstitialDelay;
  doc["BannerZeroMeanxMax"] = BannerZeroMeanxMax;
  return doc.dump();
}

ParsedRemoteSettings ParseRemoteSettings(std::string_view text) {
  ParsedRemoteSettings parsed;
  nlohmann::json doc;
  try {
    doc = engine::ParseJsonInput(text);
  } catch (const engine::JsonInputError& e) {
    parsed.problems.push_back(e.tooDeep() ? e.Problem() : "not JSON");
    return parsed;
  }
  if (!doc.is_object()) {
    parsed.problems.push_back("not a JSON object");
    return parsed;
  }
  // Set before the members are read: a wrong member adds a problem but does not make the whole
  // document fail.
  parsed.ok = true;
  ReadBool(doc, "ShowInternetPopup", parsed.settings.ShowInternetPopup, parsed.problems);
  ReadBool(doc, "ShowMediationOn2GB", parsed.settings.ShowMediationOn2GB, parsed.problems);
  ReadInt(doc, "NextInterstitialDelay", parsed.settings.NextInterstitialDelay, parsed.problems);
  ReadInt(doc, "BannerZeroMeanxMax", parsed.settings.BannerZeroMeanxMax, parsed.problems);
  return parsed;
}

}  // namespace monetization
