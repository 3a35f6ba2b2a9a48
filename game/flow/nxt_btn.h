// The next and back buttons of the baking scenes: a press locks the button, hides its
// sprites and, `wait_val` seconds later, hands over to `SceneName` through the loading scene.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

namespace game {

class nxt_btn : public engine::Component {
 public:
  static engine::Ref<nxt_btn> instance;

  engine::Ref<engine::GameObject> nxtbtn;
  engine::Ref<engine::ParticleSystem> particle;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofsp;
  engine::Ref<engine::GameObject> LoadingScreen;
  float wait_val = 0;
  std::string SceneName;
  bool BackBtn = false;

  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;
  void SceneTargets(std::vector<std::string>& scenes) const override;

  // One press, under the three names the buttons are wired with.
  void nxt_fun(bool NextScene);
  void BackBtnFun(bool NextScene);
  void nxt_funFunWait(bool NextScene);
  // The decoration scene's back button: past its first stage it reloads that scene at once.
  void BackBtnFunFun(bool NextScene);
  void back_fun();

  engine::Routine wait_fun();
  void BackBtnSceneName();
  void NextbtnSceneLoad();
  // Names SceneName as the loading scene's next target and stays: for a menu whose own
  // title card then opens the loading scene.
  void SetLoadingTarget();

 private:
  void LockButton(bool NextScene);
  void LoadThroughLoadingScene(const std::string& target);
};

}  // namespace game
