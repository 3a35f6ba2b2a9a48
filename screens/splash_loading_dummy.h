// What the start-up scene runs once the policy is accepted: a loading bar that fills over
// LoadingDuration seconds of game time and then opens the home page, which an app-open ad
// closing meanwhile opens at once instead. The home page is requested exactly once.
#pragma once

#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Image;
class Registry;
}  // namespace engine

namespace screens {

// The start-up scene's hand-over once the policy is accepted.
class SplashCallback : public engine::Component {
 public:
  virtual void OnPolicyAccepted() = 0;
};

class SplashLoadingDummy : public SplashCallback {
 public:
  static constexpr const char* kHomePage = "HomePage";
  static constexpr float kDefaultDuration = 7;

  engine::Ref<engine::Image> LoadingBar;
  float LoadingDuration = kDefaultDuration;  // seconds of game time
  bool OnlyCalledOnce = false;               // the home page has been requested

  void OnPolicyAccepted() override;
  void OnDestroy() override;

 private:
  engine::Routine LoadNextLevel();
  void HandleAppOpenComplete();
  void SceneLoad();
  // LoadingDuration when it is a positive number of seconds, else the default (logged).
  float Duration();

  engine::Event::Ticket appOpenTicket_;
};

}  // namespace screens
