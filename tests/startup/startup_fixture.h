// A player's device across launches: one data folder, and for each launch a fresh program
// (statics reset, the shipped assets, the simulated services) that opens a start-up scene
// with the ads manager, the game manager, the policy gate and its loading bar. The home page
// is a small stand-in with a privacy-policy button.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/game_manager.h"
#include "monetization/ads/ads_manager.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui.h"
#include "platform/services/services.h"
#include "screens/splash_loading_dummy.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace startup_test {

inline constexpr const char* kPrivacyAddress = "https://dovrenna.example/privacy";

// Stands between the gate and the loading bar: notes what had happened when the hand-over
// came, then passes it on.
class PolicyProbe : public screens::SplashCallback {
 public:
  engine::Ref<screens::SplashCallback> Next;

  int calls = 0;
  bool adsStarted = false;
  bool autoShowAsked = false;
  int policyStored = -1;
  double at = -1;

  void OnPolicyAccepted() override {
    ++calls;
    const auto* ads = monetization::AdsManager::Instance.get();
    adsStarted = ads != nullptr && ads->Initialized;
    autoShowAsked = world().prefs().HasKey("FirstLaunch");  // the app-open switch asks it
    policyStored = world().prefs().GetInt("PrivacyPolicy");
    at = world().time().time();
    if (auto* next = Next.get()) next->OnPolicyAccepted();
  }
};

struct StartupScene {
  std::string resourcePath = "Prefabs/PolicyPanel (Portrait)";
  float loadingDuration = 7;
  bool withCallback = true;
  // Object templates the launch's resources hold besides the shipped ones: path, document.
  std::vector<std::pair<std::string, nlohmann::json>> templates;

  nlohmann::json Document() const {
    nlohmann::json splash = {{"type", "SplashManager"}, {"resourcePath", resourcePath}};
    if (withCallback) splash["Callback"] = {{"ref", "splash"}, {"type", "PolicyProbe"}};
    return {
        {"objects",
         {{{"id", "game"}, {"name", "GameManager"}, {"components", {{{"type", "GameManager"}}}}},
          {{"id", "ads"},
           {"name", "AdsManager"},
           {"components", {{{"type", "AdsManager"}, {"PrivacyPolicy", kPrivacyAddress}}}}},
          {{"id", "canvas"},
           {"name", "Canvas"},
           {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}}}},
          {{"id", "bar"},
           {"name", "LoadingBar"},
           {"parent", "canvas"},
           {"components",
            {{{"type", "RectTransform"}, {"sizeDelta", {800, 40}}},
             {{"type", "Image"}, {"filled", true}, {"fillAmount", 0}}}}},
          {{"id", "splash"},
           {"name", "Splash"},
           {"components",
            {splash,
             {{"type", "PolicyProbe"},
              {"Next", {{"ref", "splash"}, {"type", "SplashLoadingDummy"}}}},
             {{"type", "SplashLoadingDummy"},
              {"LoadingBar", {{"ref", "bar"}}},
              {"LoadingDuration", loadingDuration}}}}}}}};
  }
};

inline constexpr const char* kHomePage = R"({"objects": [
  {"id": "canvas", "name": "HomeCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}]},
  {"id": "privacy", "name": "PrivacyButton", "parent": "canvas", "components": [
    {"type": "RectTransform", "sizeDelta": [300, 120]}, {"type": "Image"},
    {"type": "PrivacyPolicyBtn"},
    {"type": "Button", "onClick": [{"target": {"ref": "privacy", "type": "PrivacyPolicyBtn"},
      "op": "VisitWebsite"}]}]}
]})";

inline void RegisterProbe(engine::Registry& registry) {
  registry.Add<PolicyProbe>("PolicyProbe")
      .Base<screens::SplashCallback>()
      .Field("Next", &PolicyProbe::Next);
}

class StartupTest : public ::testing::Test {
 protected:
  // One launch of the app on this device. `policyAccepted` stands for an earlier launch
  // in which the player accepted.
  void Launch(const StartupScene& scene = {}, bool policyAccepted = false) {
    if (device_)
      device_->NextLaunch(profile);
    else
      device_.emplace(testing_support::GameServicedOptions(
          {.profile = profile, .assets = DOVRENNA_SOURCE_ASSETS, .registerTypes = RegisterProbe}));
    if (policyAccepted) tw()->prefs().SetInt("PrivacyPolicy", 1);
    for (const auto& [path, document] : scene.templates) tw().resources().AddPrefab(path, document);
    tw()->scenes().AddScene("HomePage", nlohmann::json::parse(kHomePage));
    launchedAt = tw()->time().time();
    tw().LoadScene("Startup", scene.Document());
  }
  testing_support::TestWorld& tw() { return device_->tw(); }
  services::Services& svc() { return device_->services(); }
  std::string Scene() { return tw()->scenes().activeScene().name; }
  int SceneHandle() { return tw()->scenes().activeScene().handle; }
  double Now() { return tw()->time().time(); }
  bool Shown(const char* name) { return tw()->Find(name) != nullptr; }
  float Fill() { return tw().Object("LoadingBar").GetComponent<engine::Image>()->fillAmount; }
  int Pref(const char* key) { return tw()->prefs().GetInt(key, -1); }
  bool MonetizationStarted() {
    const auto* ads = monetization::AdsManager::Instance.get();
    return ads != nullptr && ads->Initialized;
  }
  PolicyProbe& probe() { return *tw().Object("Splash").GetComponent<PolicyProbe>(); }
  std::size_t OsCalls(const char* call) { return svc().events().Count("os", call); }
  std::size_t MonetizationLines(const std::string& text) {
    std::size_t n = 0;
    for (const auto& e : svc().events().Entries("os", "LogMessage")) n += e.args["message"] == text;
    return n;
  }
  // Runs until the home page is up; the game time that took since the launch.
  double SecondsToHomePage() {
    EXPECT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 60));
    return Now() - launchedAt;
  }

  services::Profile profile;
  double launchedAt = 0;

 private:
  std::optional<testing_support::ServicedWorld> device_;  // one data folder for every launch
};

}  // namespace startup_test
