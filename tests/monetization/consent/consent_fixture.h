// A world with the consent controller on a stand-in ads manager that gathers consent the way
// the start-up does (waiting only when no gathering ever completed), and the simulated
// services built from a profile the test edits first.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "monetization/base/thread_dispatcher.h"
#include "monetization/consent/admob_consent_controller.h"
#include "monetization/consent/consent_ads_link.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace consent_test {

using monetization::AdmobConsentController;

class StandInAdsManager : public engine::Component, public monetization::ConsentAdsLink {
 public:
  engine::Ref<AdmobConsentController> ConsentSettings;

  // Main thread: what the completions said, in order, and the app-open switch calls.
  std::vector<std::optional<std::string>> outcomes;
  std::vector<bool> autoShow;
  int applied = 0;
  bool waited = false;  // the wait for the form has ended

  // Any thread: "UMP_initializeAds" as the completion callback found it.
  std::vector<int> initializeAdsSeen() {
    std::lock_guard lock(seen_->mutex);
    return seen_->values;
  }

  void Awake() override { world().DontDestroyOnLoad(gameObject()); }

  void SetAppOpenAutoShow(bool value) override { autoShow.push_back(value); }
  AdmobConsentController* ConsentController() override { return ConsentSettings.get(); }
  void ApplyConsentSettings() override { ++applied; }

  engine::Routine Gather(bool debugConsent, bool targetUnderAge) {
    engine::World* w = &world();
    ConsentSettings->GatherConsent(
        debugConsent, targetUnderAge,
        [self = engine::Ref<StandInAdsManager>(this), seen = seen_,
         w](std::optional<std::string> message) {
          {
            std::lock_guard lock(seen->mutex);
            seen->values.push_back(w->prefs().GetInt("UMP_initializeAds", -1));
          }
          monetization::ThreadDispatcher::Enqueue([self, message] {
            if (auto* manager = self.get()) manager->outcomes.push_back(message);
          });
        });
    if (!ConsentSettings->CanInitializeAds()) co_await ConsentSettings->WaitForConsentForm();
    waited = true;
  }

 private:
  struct Seen {
    std::mutex mutex;
    std::vector<int> values;
  };
  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
};

inline void RegisterStandIn(engine::Registry& registry) {
  registry.Add<StandInAdsManager>("StandInAdsManager")
      .Field("ConsentSettings", &StandInAdsManager::ConsentSettings);
}

constexpr const char* kStartup = R"({"objects": [
  {"id": "ads", "name": "AdsManager", "components": [
    {"type": "StandInAdsManager", "ConsentSettings": {"ref": "ads", "type": "AdmobConsentController"}},
    {"type": "AdmobConsentController"}]}
]})";

class ConsentTest : public ::testing::Test {
 protected:
  ConsentTest() {
    // The consent answers are on the default profile's timings: update 0.5 s, form 0.3 s,
    // answer 2 s after the form shows.
    profile.consent.eea = true;
    profile.consent.formRequired = true;
  }

  // A fresh program on a fresh device: the world, then the services built from the profile,
  // then the start-up scene. A test may start several in turn.
  void Start() {
    world_.emplace(testing_support::GameServicedOptions(
        {.profile = profile, .registerTypes = RegisterStandIn}));
    monetization::ThreadDispatcher::Initialize(tw().world());
    tw().LoadSceneText("Startup", kStartup);
  }
  testing_support::TestWorld& tw() { return world_->tw(); }
  services::Services& svc() { return world_->services(); }
  void StopServices() { world_->StopServices(); }
  void Gather(bool debugConsent = false, bool targetUnderAge = false) {
    manager().StartRoutine(manager().Gather(debugConsent, targetUnderAge));
  }
  StandInAdsManager& manager() {
    return *tw().Object("AdsManager").GetComponent<StandInAdsManager>();
  }
  AdmobConsentController& controller() {
    return *tw().Object("AdsManager").GetComponent<AdmobConsentController>();
  }
  int Pref(const char* key) { return tw()->prefs().GetInt(key, -1); }
  std::vector<std::string> MonetizationLines() {
    std::vector<std::string> lines;
    for (const auto& e : svc().events().Entries("os", "LogMessage"))
      lines.push_back(e.args["message"]);
    return lines;
  }

  services::Profile profile;

 private:
  std::optional<testing_support::ServicedWorld> world_;
};

}  // namespace consent_test
