// The policy panel's buttons.
#include "screens/splash_policy_panel.h"

#include <string>
#include <utility>

#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace screens {

// Gives each of the three buttons its action as a click listener, and CheckSetup reports unset
// buttons under the same field names. Nothing here removes earlier listeners, so call SetListeners
// once per panel.
void SplashPolicyPanel::SetListeners(Action onAccept, Action onVisit, Action onTermofUse) {
  const auto wire = [this](const engine::Ref<engine::Button>& button, Action action,
                           const char* field) {
    // The action is moved only into a live button; otherwise it is dropped and the remaining
    // buttons are still wired.
    if (auto* target = button.get())
      target->AddListener(std::move(action));
    else
      world().log().Error(std::string("SplashPolicyPanel: ") + field +
                          " is not set; its button does nothing");
  };
  wire(m_AcceptBtn, std::move(onAccept), "m_AcceptBtn");
  wire(m_PolicyBtn, std::move(onVisit), "m_PolicyBtn");
  wire(m_TermBtn, std::move(onTermofUse), "m_TermBtn");
}

void SplashPolicyPanel::CheckSetup(std::vector<std::string>& problems) const {
  for (const auto& [button, field] :
       {std::pair{&m_AcceptBtn, "m_AcceptBtn"}, std::pair{&m_PolicyBtn, "m_PolicyBtn"},
        std::pair{&m_TermBtn, "m_TermBtn"}})
    if (!button->live()) problems.push_back(std::string(field) + " is not set");
}

}  // namespace screens
