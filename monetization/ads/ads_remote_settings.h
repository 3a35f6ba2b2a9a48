// The ad settings that can be changed from the server: whether the no-internet popup may
// appear, whether mediation runs on small devices, the interstitial pacing and the banner
// network order. Kept in the preferences as "RemoteValues" in the same JSON form the server
// sends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace monetization {

struct AdsRemoteSettings {
  bool ShowInternetPopup = false;
  bool ShowMediationOn2GB = false;
  int NextInterstitialDelay = 20;  // seconds of game time
  // The delays the server may set, from none to an hour; anything else (a negative delay
  // would let breaks follow each other as fast as the game asks) keeps the default.
  static constexpr int kShortestInterstitialDelay = 0;
  static constexpr int kLongestInterstitialDelay = 3600;
  int BannerZeroMeanxMax = 0;  // 0: AppLovin's banner first; otherwise Admob's when loaded

  bool operator==(const AdsRemoteSettings&) const = default;

  // {"ShowInternetPopup":false,"ShowMediationOn2GB":false,"NextInterstitialDelay":20,
  //  "BannerZeroMeanxMax":0}
  std::string ToJson() const;
};

// A JSON text read into settings. Members that are missing keep their defaults; a member of
// the wrong type (a text for a flag, a fraction or an out-of-range number for a count) keeps
// its default and is named in `problems`. Text that is not a JSON object gives no settings.
struct ParsedRemoteSettings {
  bool ok = false;  // the text was a JSON object
  AdsRemoteSettings settings;
  std::vector<std::string> problems;
};
ParsedRemoteSettings ParseRemoteSettings(std::string_view text);

}  // namespace monetization
