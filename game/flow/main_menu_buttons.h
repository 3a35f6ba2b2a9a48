// The main menu's buttons: the exit and rate-us panels, the data-protection notice, and the
// rate-us and privacy-policy links opened with the operating system.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace game {

class MainMenuButtons : public engine::Component {
 public:
  static engine::Ref<MainMenuButtons> instance;

  void Start() override;
  void ClosePanel();
  void ExitApplication();
  void CloseGDPRPanel();
  void RateUsLink();
  void PrivacyPolicyLink();

  static void Register(engine::Registry& registry);

 private:
  void OpenAddress(const std::string& address, const char* what);

  engine::Ref<engine::GameObject> ExistPanel;
  engine::Ref<engine::GameObject> RateUs;
  engine::Ref<engine::GameObject> GDPRPanel;
};

}  // namespace game
