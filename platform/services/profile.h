// How the simulated services behave: one profile with built-in defaults, which profile files
// (JSON, given on the command line) override member by member.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/admob.h"

namespace services {

class ProfileError : public std::runtime_error {
 public:
  ProfileError(const std::string& message, std::string member)
      : std::runtime_error(message), member_(std::move(member)) {}
  // The member at fault, as a dotted path ("admob.formats.banner.fillRate"); empty when the
  // file itself is at fault.
  const std::string& member() const { return member_; }

 private:
  std::string member_;
};

struct ServiceErrorProfile {
  int code = 0;
  std::string message;
};

struct DeviceProfile {
  bool networkReachable = true;
  int memoryMb = 4096;
  std::string language = "English";
  std::string os = "Android OS 13 / API-33";
  std::string appId = "com.dovrenna.cakes";
  std::string appVersion = "1.0.0";
  // The device's local time at start ("2026-01-05T10:00:00"), running on with the services'
  // clock; empty: the computer's clock. A fixed start keeps runs repeatable.
  std::optional<std::chrono::local_seconds> localTime =
      std::chrono::local_days{std::chrono::year{2026} / 1 / 5} + std::chrono::hours{10};
};

struct AdFormatProfile {
  double latency = 1.0;                     // from a load to its answer
  double fillRate = 1.0;                    // share of loads that get an ad, 0 to 1
  ServiceErrorProfile error{3, "No fill"};  // the answer of a load without an ad
};

struct RevenueProfile {
  double value = 0.002;  // per paid impression, in the currency
  std::string currency = "USD";
  AdPrecision precision = AdPrecision::Estimated;
};

struct AdmobProfile {
  double initDelay = 0.5;
  AdFormatProfile banner, mrec, interstitial, rewarded, appOpen;
  RevenueProfile revenue;
  // How long a full-screen ad stays before the player closes it (headless); empty: until a
  // person closes it in the window.
  std::optional<double> closeAfter = 3.0;
  // A person can close a full-screen ad only this long after it opens; the simulated player
  // closes it at closeAfter even when that is sooner.
  double closeLockSeconds = 2.0;
  bool earnReward = true;  // the player watches rewarded ads to the end
};

struct AppLovinProfile {
  double initDelay = 0.5;
  AdFormatProfile banner, interstitial, rewarded;
  RevenueProfile revenue;
  std::optional<double> closeAfter = 3.0;
  double closeLockSeconds = 2.0;
  bool earnReward = true;
  std::string networkName = "AppLovin";  // the mediated network named in ad information
  double bannerRefresh = 30;             // seconds between auto-refresh loads
};

struct TcfValues {
  std::string purposeConsents;  // '0' and '1', one a purpose
  int gdprApplies = 1;
};

struct ConsentProfile {
  bool eea = true;  // "region": "EEA" or "other"
  bool formRequired = true;
  bool answerConsent = true;  // "answer": "consent" or "noConsent"
  // How long the user takes to answer the form; empty: never (a person answers in the window).
  std::optional<double> answerAfter = 2.0;
  double updateDelay = 0.5;
  double formDelay = 0.3;  // loading the form before it shows
  std::optional<ServiceErrorProfile> updateError;
  std::optional<ServiceErrorProfile> formError;
  TcfValues tcfConsent{"11111111111", 1};
  TcfValues tcfNoConsent{"00000000000", 1};
};

// The analytics services: whether their dependency check (or start) succeeds, and when.
struct ReadinessProfile {
  bool ready = true;
  double delay = 0.5;
};

// The shipped remote configuration. A children's game keeps its interstitials far apart:
// at least three minutes of game time after any full-screen ad (the ads manager's own
// default, when no remote value has come, is 20 s).
struct RemoteConfigProfile {
  bool success = true;  // "status": "success" or "failure"
  double delay = 1.0;
  nlohmann::json payload = {{"AdsSettings",
                             {{"ShowInternetPopup", true},
                              {"ShowMediationOn2GB", false},
                              {"NextInterstitialDelay", 180},
                              {"BannerZeroMeanxMax", 0}}}};
};

struct RemoteSettingsProfile {
  std::map<std::string, std::string> texts;
};

struct ReviewProfile {
  int requestError = 0;
  int launchError = 0;
  double requestDelay = 0.5;
  // How long the review sheet stays before the player closes it; empty: until a person does.
  std::optional<double> sheetSeconds = 2.0;
};

struct OsBridgeProfile {
  std::optional<std::string> advertisingId = "5c1d7e2a-93b4-4f60-8a1e-2d7b9f04c6e3";
  bool wifiPicker = true;  // the picker can be opened
};

// A failure the simulated web gives an address instead of its file.
struct WebFailureProfile {
  int status = 0;     // an HTTP status answer (404, 500 ...); 0: a transport failure
  std::string error;  // the transport failure's text (when status is 0)
};

// The web download service. "backend": "simulated" answers from files of the asset folder
// (the shipped game and its headless runs, no network); "curl" fetches over HTTP and HTTPS.
struct WebProfile {
  bool simulated = true;
  // The simulation. Each request is answered this long after it is made; an offline device
  // answers with an error. `sites` maps an address prefix to a folder (relative to the asset
  // folder, or absolute): the rest of the address, up to its query, names a file in it.
  // `failures` answers an address (without its query) with an error instead.
  double latency = 0.3;
  std::map<std::string, std::string> sites{{"https://promo.dovrenna.example/", "promo"}};
  std::map<std::string, WebFailureProfile> failures;
  // Real transfers: time to connect, a transfer that moves fewer than lowSpeedLimit bytes a
  // second for lowSpeedTime whole seconds ends, and a cap on the whole transfer. A proxy
  // from the environment (http_proxy ...) is used only when proxyFromEnvironment is set.
  double connectTimeout = 10;
  int lowSpeedTime = 15;
  int lowSpeedLimit = 1;
  double timeout = 60;
  bool proxyFromEnvironment = false;
};

struct Profile {
  DeviceProfile device;
  AdmobProfile admob;
  AppLovinProfile applovin;
  ConsentProfile consent;
  ReadinessProfile analytics;
  ReadinessProfile attribution;
  ReadinessProfile secondAnalytics;
  RemoteConfigProfile remoteConfig;
  RemoteSettingsProfile remoteSettings;
  ReviewProfile review;
  OsBridgeProfile osBridge;
  WebProfile web;
};

// Overrides `profile` with the members of `document`; `source` names it in errors. A file
// names only what it changes:
//   {"device": {"networkReachable": false, "memoryMb": 2048},
//    "admob": {"formats": {"interstitial": {"fillRate": 0.5, "latency": 2}}},
//    "consent": {"region": "other"},
//    "remoteConfig": {"payload": {"AdsSettings": {"ShowInternetPopup": true}}},
//    "web": {"latency": 1, "failures": {"https://promo.dovrenna.example/apps.json":
//                                        {"status": 404}}}}
// Times are seconds on the services' clock (real time), never negative; maps of free keys
// (the remote payload, the remote texts) are replaced whole. An unknown member, a wrong type
// or a value out of range throws a ProfileError naming the file and the member, and
// `profile` is unchanged.
void ApplyProfile(Profile& profile, const nlohmann::json& document, const std::string& source);
// Text that is not JSON, or nests deeper than engine::kMaxJsonDepth, throws as well.
void ApplyProfileText(Profile& profile, std::string_view text, const std::string& source);
// The defaults overridden by each file in turn.
Profile LoadProfile(const std::vector<std::filesystem::path>& files);

}  // namespace services
