// The start-up scene's policy gate and its hand-over to the monetization layer.
#include "screens/splash_manager.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "monetization/ads/ads_manager.h"
#include "monetization/base/ad_constants.h"
#include "monetization/base/monetization_debugger.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "screens/grown_ups_gate.h"
#include "screens/splash_loading_dummy.h"
#include "screens/splash_policy_panel.h"

namespace screens {

namespace {

constexpr const char* kPanelType = "SplashPolicyPanel";

// What keeps a template document from being a policy panel that can be accepted, or
// nothing: the panel component on one of its own objects, with its accept button set.
std::string PanelProblem(const nlohmann::json& document) {
  const auto objects = document.find("objects");
  if (objects == document.end() || !objects->is_array()) return "it lists no objects";
  for (const auto& object : *objects) {
    const auto components = object.find("components");
    if (components == object.end() || !components->is_array()) continue;
    for (const auto& component : *components) {
      if (!component.is_object() || component.value("type", "") != kPanelType) continue;
      const auto accept = component.find("m_AcceptBtn");
      return accept == component.end() || accept->is_null()
                 ? std::string("its ") + kPanelType + " has no m_AcceptBtn"
                 : std::string();
    }
  }
  return std::string("it has no ") + kPanelType;
}

}  // namespace

void SplashManager::Start() {
  if (monetization::AdConstants::PolicyAccepted(world())) {
    OnPolicyAccepted();
    return;
  }
  std::string problem;
  if (!ShowPolicyPanel(problem)) {
    // Without the panel nobody can accept, and without acceptance nothing of the ads may
    // start; the child still gets to play, and the next launch asks again.
    world().log().Error("SplashManager: the privacy-policy panel \"" + resourcePath +
                        "\" cannot be shown: " + problem +
                        ". The policy stays unaccepted, so the monetization layer (ads, consent,"
                        " app analytics) does not start this run; the game goes on to the home"
                        " page.");
    RunCallback();
    return;
  }
  world().CreateObject("MonetizationDebugger").AddComponent<monetization::MonetizationDebugger>();
}

bool SplashManager::ShowPolicyPanel(std::string& problem) {
  engine::GameObject* panel = nullptr;
  try {
    panel = &world().Instantiate(resourcePath);
  } catch (const std::exception& e) {
    problem = e.what();
    return false;
  }
  auto* policy = panel->GetComponentInChildren<SplashPolicyPanel>(true);
  if (policy == nullptr || !policy->m_AcceptBtn) {
    problem = policy ? "its SplashPolicyPanel has no m_AcceptBtn"
                     : "the template has no SplashPolicyPanel";
    world().Destroy(*panel);  // a panel that cannot be accepted must not cover the screen
    return false;
  }
  PolicyPanel = engine::Ref<engine::GameObject>(panel);
  const engine::Ref<SplashManager> self(this);
  policy->SetListeners(
      [self] {
        if (auto* manager = self.get()) manager->Accept();
      },
      [self] {
        if (auto* manager = self.get()) manager->VisitWebsite();
      },
      [self] {
        if (auto* manager = self.get()) manager->VisittermofUse();
      });
  return true;
}

void SplashManager::OnPolicyAccepted() {
  if (auto* ads = monetization::AdsManager::Instance.get()) {
    ads->SetAppOpenAutoShow(ShowAppopenOnLoad);
    ads->Initialize_AdNetworks();
  } else {
    world().log().Error("SplashManager: no ads manager; the monetization layer does not start");
  }
  RunCallback();
}

void SplashManager::RunCallback() {
  if (auto* callback = Callback.get()) {
    callback->OnPolicyAccepted();
    return;
  }
  world().log().Error(std::string("SplashManager: Callback is not set; opening \"") +
                      SplashLoadingDummy::kHomePage + "\" directly");
  world().scenes().LoadScene(SplashLoadingDummy::kHomePage);
}

void SplashManager::Accept() {
  OnPolicyAccepted();
  // Stored (and saved) before the panel goes, so quitting right away does not ask again.
  monetization::AdConstants::AcceptPolicy(world());
  if (auto* panel = PolicyPanel.get()) panel->SetActive(false);
}

// The panel's pages leave the game: a child tapping the panel at random meets the grown-ups'
// gate first, as everywhere else, and the panel stays up behind it.
void SplashManager::VisitWebsite() {
  GrownUpsGate::Ask(world(), "privacy policy", [&w = world()] {
    if (auto* ads = monetization::AdsManager::Instance.get())
      ads->VisitPrivacyPolicy();
    else
      w.log().Warning("SplashManager: no ads manager; the privacy policy cannot be opened");
  });
}

void SplashManager::VisittermofUse() {
  GrownUpsGate::Ask(world(), "terms of use", [&w = world()] {
    if (auto* ads = monetization::AdsManager::Instance.get())
      ads->VisitTermsofUse();
    else
      w.log().Warning("SplashManager: no ads manager; the terms of use cannot be opened");
  });
}

void SplashManager::CheckSetup(std::vector<std::string>& problems) const {
  if (!Callback) problems.push_back("Callback is not set: nothing runs the loading bar");
  std::string error;
  const engine::Prefab* prefab = world().resources().LoadPrefab(resourcePath, &error);
  if (prefab == nullptr)
    problems.push_back("resourcePath \"" + resourcePath + "\": " + error);
  else if (const auto problem = PanelProblem(prefab->document); !problem.empty())
    problems.push_back("resourcePath \"" + resourcePath + "\": " + problem);
}

}  // namespace screens
