// The start-up scene's gate: on the first launch it shows the privacy-policy panel and waits
// for the accept button; once the policy is accepted (and at once on later launches) it starts
// the monetization layer and hands over to its callback, the loading bar.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace screens {

class SplashCallback;

class SplashManager : public engine::Component {
 public:
  static constexpr const char* kDefaultPanel = "Prefabs/PolicyPanel (Portrait)";

  engine::Ref<SplashCallback> Callback;  // run once the policy is accepted
  std::string resourcePath = kDefaultPanel;
  bool ShowAppopenOnLoad = true;
  engine::Ref<engine::GameObject> PolicyPanel;  // the panel on screen, when one was made

  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  // The panel's buttons.
  void Accept();
  void VisitWebsite();
  void VisittermofUse();

 private:
  // Shows the panel and wires its buttons; false (with the reason) when it cannot.
  bool ShowPolicyPanel(std::string& problem);
  // Monetization start, then the callback.
  void OnPolicyAccepted();
  // Hands over to the callback alone: the loading bar runs, nothing of the ads starts.
  void RunCallback();
};

}  // namespace screens
