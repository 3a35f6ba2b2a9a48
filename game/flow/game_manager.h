// The game manager: the one long-lived object of the play side. It survives every scene
// load and holds what several parts of the game share while it runs: the drag memory, the
// sound-effect level, the pop-up flags and the handlers run when an app-open ad closes.
#pragma once

#include <string>

#include "game/state/game_manager_state.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Registry;
}

namespace game {

class RewardedVideoAdCaller;

// The drag memory (`is_old_position`, `is_old_scale`) and the pop-up flag `IsPopUpOn` come
// from GameManagerState, which the drags read without the ad breaks.
class GameManager : public GameManagerState {
 public:
  static engine::Ref<GameManager> Instance;

  float SfxSoundLevel = 1;
  // Gameplay sounds are off while a pop-up is open.
  bool isSoundOf = false;
  engine::Event OnAppOpenComplete;

  // Ad breaks: 0 covers the ad with LoadingScreen, anything else does not.
  int AfterCallingInterstatialads = 0;
  std::string InterStatialStr;  // placement name handed to the ads manager: always empty
  engine::Ref<engine::GameObject> LoadingScreen;

  static constexpr int kFrameRate = 60;

  void Awake() override;

  // Starts an ad break. Only the style counts; the other arguments name the caller.
  void ShowInterStatialAds(int InterCallingIndux, const std::string& scaneName,
                           engine::Ref<engine::GameObject> obj, float time);
  // An interstitial is ready and its pacing allows it.
  bool ShouldShowAd();
  engine::Routine RestartCoroutine();
  // Ends the current break once: hides the cover and the MREC.
  void HandleAfterAdCompletion();

  // Asks for a rewarded video that unlocks `rewardedVideoAd`; the placement is not used.
  void ShowRewarded(const std::string& Placemnt,
                    engine::Ref<RewardedVideoAdCaller> rewardedVideoAd);
  void ClaiRewardCallerFun();

  // Hides the MREC 0.7 s later unless the loading cover is up then.
  void HideMrec();
  void HideMrecFun();

 private:
  void SetLoadingScreen(bool active);

  bool CalledOnlyOnce = false;
  engine::Event::Ticket appOpenClosed_;  // the ad network's app-open close, passed on
  engine::Ref<RewardedVideoAdCaller> waitingLock_;
  std::string waitingKey_;  // the waiting lock's unlock key, kept should the lock go first
};

void RegisterGameManager(engine::Registry& registry);

}  // namespace game
