// A title screen: once its loading bars are done it shows a tap-to-continue prompt and
// goes on to `Scene_name` at the tap, or by itself 5 s later.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace game {

class Splash : public engine::Component {
 public:
  std::string Scene_name;
  engine::Ref<engine::GameObject> TapToContinue_Obj;
  engine::Ref<engine::GameObject> Bar_Obj_01;
  engine::Ref<engine::GameObject> Bar_Obj_02;

  static constexpr float kTapTimeout = 5;

  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;
  void SceneTargets(std::vector<std::string>& scenes) const override;
  void splash_anime();
  void Enabling_TapToContinue();
  void TapToContinue_Func();
};

}  // namespace game
