// The privacy-policy panel of the first launch: an accept button, a privacy-policy button and
// a terms-of-use button, wired in code by the start-up scene.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {
class Button;
}

namespace screens {

class SplashPolicyPanel : public engine::Component {
 public:
  using Action = std::function<void()>;

  engine::Ref<engine::Button> m_AcceptBtn;
  engine::Ref<engine::Button> m_PolicyBtn;
  engine::Ref<engine::Button> m_TermBtn;

  // Each action becomes a click listener of its button; a missing button is logged.
  void SetListeners(Action onAccept, Action onVisit, Action onTermofUse);
  // Every button must be set: without one the policy could not be read or accepted.
  void CheckSetup(std::vector<std::string>& problems) const override;
};

}  // namespace screens
