// A world with the ads manager as the start-up scene sets it up (both adapters, the consent
// controller, the remote-settings fetcher and the connectivity watch on one object), the
// simulated services built from a profile the test edits first, and shortcuts to the parts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "monetization/ads/ad_network_admob.h"
#include "monetization/ads/ad_network_applovin.h"
#include "monetization/ads/ads_manager.h"
#include "monetization/base/thread_dispatcher.h"
#include "platform/engine/prefs.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace ads_test {

using monetization::AdNetworkAdmob;
using monetization::AdNetworkAppLovin;
using monetization::AdsManager;

// The manager's object as a designer sets it: every reference wired, one ad unit a format.
inline std::string StartupScene(const std::string& managerFields = "") {
  return R"({"objects": [
  {"id": "ads", "name": "AdsManager", "components": [
    {"type": "AdsManager",
     "Admob": {"ref": "ads", "type": "AdNetworkAdmob"},
     "Applovin": {"ref": "ads", "type": "AdNetworkAppLovin"},
     "ConsentSettings": {"ref": "ads", "type": "AdmobConsentController"},
     "InternetPanel": {"ref": "ads", "type": "InternetPanelManager"},
     "RemoteConfig": {"ref": "ads", "type": "FetchAdsRemoteSettings"},
     "BannerID": "admob-banner", "MrecID": "admob-mrec", "InterstitialID": "admob-inter",
     "RewardedID": "admob-rewarded", "AppOpenID": "admob-appopen",
     "MaxSDKKey": "max-key", "MaxBanner": "max-banner", "MaxInterstitial": "max-inter",
     "MaxRewarded": "max-rewarded", "MaxAppopen": "max-appopen",
     "PrivacyPolicy": "https://dovrenna.example/privacy")" +
         managerFields + R"(},
    {"type": "AdNetworkAdmob"},
    {"type": "AdNetworkAppLovin"},
    {"type": "AdmobConsentController"},
    {"type": "FetchAdsRemoteSettings"},
    {"type": "InternetPanelManager", "Visibility": "NeverShow"}]}
]})";
}

// A device that completed a consent flow in an earlier run: start-up does not wait for it.
inline void RememberConsent(engine::PrefStore& prefs) {
  prefs.SetInt("UMP_initializeAds", 1);
}

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() {
    // No consent form by default: start-up runs straight through.
    profile.consent.eea = false;
  }
  // A fresh program on a fresh device: world, services, then the start-up scene. `prefs` run
  // before the scene loads (a device that has run the game before).
  void Start(const std::string& managerFields = "",
             const std::function<void(engine::PrefStore&)>& prefs = {}) {
    world_.emplace(testing_support::GameServicedOptions({.profile = profile}));
    tw()->prefs().SetInt("UseLogs", 1);
    if (prefs) prefs(tw()->prefs());
    tw().LoadSceneText("Startup", StartupScene(managerFields));
  }
  // Ends the program: the services, then the world.
  void Stop() { world_.reset(); }
  // Starts the networks and runs until the start-up report has gone out.
  void StartUp(double seconds = 6) {
    ads().Initialize_AdNetworks();
    tw().StepSeconds(seconds);
  }

  testing_support::TestWorld& tw() { return world_->tw(); }
  services::Services& svc() { return world_->services(); }
  AdsManager& ads() { return *AdsManager::Instance.get(); }
  AdNetworkAdmob& admob() { return *ads().Admob.get(); }
  AdNetworkAppLovin& applovin() { return *ads().Applovin.get(); }
  services::EventLog& events() { return svc().events(); }
  std::size_t Count(const char* service, const char* call) { return events().Count(service, call); }
  // Game time of the first call, or -1.
  double FirstAt(const char* service, const char* call) {
    const auto entries = events().Entries(service, call);
    return entries.empty() ? -1 : entries.front().t;
  }
  // The placement reports of full-screen ads, as their JSON texts.
  std::vector<std::string> Placements() {
    std::vector<std::string> out;
    for (const auto& e : events().Entries("second_analytics", "ReportEvent"))
      if (e.args["name"] == "Placementstext3") out.push_back(e.args["json"]);
    return out;
  }
  // The custom analytics events sent so far, as their JSON texts.
  std::vector<std::string> CustomEvents() {
    std::vector<std::string> out;
    for (const auto& e : events().Entries("second_analytics", "ReportEvent"))
      out.push_back(e.args["json"]);
    return out;
  }

  services::Profile profile;

 private:
  std::optional<testing_support::ServicedWorld> world_;
};

}  // namespace ads_test
