// Next and back buttons of the baking scenes.
#include "game/flow/nxt_btn.h"

#include "game/flow/loading_in_game.h"
#include "game/state/run.h"
#include "platform/engine/particles.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

// Hands a baking scene over to the next one after a button press. A press locks the button, resets
// the run's step count and starts wait_fun, which plays the particles, waits and then goes through
// the loading scene. The target travels in the run's sceneToBeLoad, which the loading scene reads
// after its own delay. BackBtnFunFun can skip the wait, and back_fun only shows a screen without
// loading anything.
engine::Ref<nxt_btn> nxt_btn::instance;

void nxt_btn::Start() {
  instance = engine::Ref<nxt_btn>(this);
}

void nxt_btn::CheckSetup(std::vector<std::string>& problems) const {
  // Liveness is tested first because the Button lookup goes through the reference.
  if (!nxtbtn.live())
    problems.push_back("nxtbtn is not set");
  else if (!nxtbtn->GetComponent<engine::Button>())
    problems.push_back("nxtbtn has no Button");
  if (SceneName.empty()) problems.push_back("SceneName is empty: the button would open no scene");
}

void nxt_btn::SceneTargets(std::vector<std::string>& scenes) const {
  if (!SceneName.empty()) scenes.push_back(SceneName);
}

void nxt_btn::nxt_fun(bool NextScene) {
  LockButton(NextScene);
  Run::Of(world()).steps = 0;
  StartRoutine("wait_fun");
}

void nxt_btn::BackBtnFun(bool NextScene) {
  nxt_fun(NextScene);
}
void nxt_btn::nxt_funFunWait(bool NextScene) {
  nxt_fun(NextScene);
}

void nxt_btn::BackBtnFunFun(bool NextScene) {
  LockButton(NextScene);
  // Cleared on both paths. At decorationStage 1 the usual wait and SceneName follow; at 2 or more
  // Scene6 is opened with no particles and no wait_val.
  Run::Of(world()).steps = 0;
  if (Run::Of(world()).decorationStage > 1) {
    // Past its first stage the decoration scene starts over, at once.
    LoadThroughLoadingScene("Scene6");
  } else {
    StartRoutine("wait_fun");
  }
}

void nxt_btn::back_fun() {
  Run::Of(world()).steps = 0;
  if (auto* screen = LoadingScreen.get())
    screen->SetActive(true);
  else
    world().log().Warning("nxt_btn on '" + gameObject().name() + "': no LoadingScreen to show");
}

engine::Routine nxt_btn::wait_fun() {
  if (auto* p = particle.get()) p->Play();
  // This delay comes on top of the loading scene's 3.1 s: with wait_val at 2, the target opens
  // about 5.1 s after the press, plus load time.
  co_await engine::WaitForSeconds{wait_val};
  if (BackBtn)
    BackBtnSceneName();
  else
    NextbtnSceneLoad();
}

void nxt_btn::BackBtnSceneName() {
  LoadThroughLoadingScene(SceneName);
}
void nxt_btn::NextbtnSceneLoad() {
  LoadThroughLoadingScene(SceneName);
}

void nxt_btn::SetLoadingTarget() {
  LoadingInGame::sceneToBeLoad(world()) = SceneName;
}

void nxt_btn::LockButton(bool NextScene) {
  // Stored in a member because wait_fun reads it only after the wait; true selects the back
  // branch.
  BackBtn = NextScene;
  if (auto* button_object = nxtbtn.get()) {
    // The first press locks the button, so a second one cannot start another hand-over.
    if (auto* button = button_object->GetComponent<engine::Button>())
      button->interactable = false;
    else
      world().log().Warning("nxt_btn on '" + gameObject().name() + "': nxtbtn has no Button");
    world().tweens().Stop(*button_object);
  } else {
    world().log().Warning("nxt_btn on '" + gameObject().name() + "': nxtbtn is not set");
  }
  for (const auto& renderer : listofsp)
    if (auto* r = renderer.get()) r->SetEnabled(false);
}

void nxt_btn::LoadThroughLoadingScene(const std::string& target) {
  // Written before the load is requested, so the loading scene cannot pick up the previous target.
  // A name missing from the build list ends on the home page.
  LoadingInGame::sceneToBeLoad(world()) = target;
  world().scenes().LoadScene(LoadingInGame::kSceneName);
}

}  // namespace game
