// The remote ad settings' JSON form, written in member order and read leniently: what a
// document gets wrong falls back to the default for that member only.
#include "monetization/ads/ads_remote_settings.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/engine/json_input.h"

namespace monetization {

namespace {

// Leaves `out` untouched when the member is missing or of another type, so the caller passes a
// field that already holds its default. A number does not count as a flag: "ShowInternetPopup":1
// is reported and the setting stays false.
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
             std::vector<std::string>& problems, int min = INT_MIN, int max = INT_MAX) {
  const auto it = doc.find(name);
  if (it == doc.end()) return;
  // Decided by how the number is written: 20 passes, while 20.0 is parsed as a floating-point
  // value and refused.
  if (!it->is_number_integer()) {
    problems.push_back(std::string(name) + " is not a whole number");
    return;
  }
  // The range is checked before the cast, since a JSON integer can be wider than an int. With the
  // delay's limits of 0 to 3600, 3601 is reported and the delay stays 20.
  if (const auto value = engine::WholeNumberIn(*it, min, max))
    out = static_cast<int>(*value);
  else
    problems.push_back(std::string(name) + " is out of range (" + std::to_string(min) + " to " +
                       std::to_string(max) + ")");
}

}  // namespace

std::string AdsRemoteSettings::ToJson() const {
  // The ordered type keeps insertion order; plain nlohmann::json would sort the names and put
  // BannerZeroMeanxMax first.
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
  // Valid JSON such as [] or null gets this far, but has no members to look up.
  if (!doc.is_object()) {
    parsed.problems.push_back("not a JSON object");
    return parsed;
  }
  // Set before the members are read: a bad member adds a problem but leaves `ok` true, so callers
  // that care must look at both.
  parsed.ok = true;
  ReadBool(doc, "ShowInternetPopup", parsed.settings.ShowInternetPopup, parsed.problems);
  ReadBool(doc, "ShowMediationOn2GB", parsed.settings.ShowMediationOn2GB, parsed.problems);
  ReadInt(doc, "NextInterstitialDelay", parsed.settings.NextInterstitialDelay, parsed.problems,
          AdsRemoteSettings::kShortestInterstitialDelay,
          AdsRemoteSettings::kLongestInterstitialDelay);
  ReadInt(doc, "BannerZeroMeanxMax", parsed.settings.BannerZeroMeanxMax, parsed.problems);
  return parsed;
}

}  // namespace monetization
