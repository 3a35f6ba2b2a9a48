// The game manager: one instance for the whole run, its ad breaks and rewarded unlocks.
#include "game/flow/game_manager.h"

#include "game/flow/rewarded_video_ad_caller.h"
#include "monetization/ads/ad_network_admob.h"
#include "monetization/ads/ads_manager.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace game {

// Runs the ad breaks and rewarded unlocks from one object that outlives scene loads.
// ShowInterStatialAds stores the style and starts RestartCoroutine, which asks for the ad and
// times the loading cover. The ad's callback and the routine's own timer both end in
// HandleAfterAdCompletion, where CalledOnlyOnce lets just the first through. A rewarded unlock
// remembers its lock and key, then waits for ClaiRewardCallerFun.
engine::Ref<GameManager> GameManager::Instance;

void GameManager::Awake() {
  if (auto* earlier = engine::InstanceIn(Instance, world()); earlier && earlier != this) {
    world().Destroy(gameObject());
  } else {
    Instance = engine::Ref<GameManager>(this);
    // Points at the same object as Instance, but through the base type, for code that knows only
    // GameManagerState.
    Live = engine::Ref<GameManagerState>(this);
    world().DontDestroyOnLoad(gameObject());
    // The handler holds a Ref and not a bare pointer, so a close reported after the manager is
    // gone does nothing.
    appOpenClosed_ = monetization::AdNetworkAdmob::AppOpenCompleted.Subscribe(
        [self = engine::Ref<GameManager>(this)] {
          if (auto* manager = self.get()) manager->OnAppOpenComplete.Raise();
        });
  }
  // Both copies set these: a second manager brought by a scene sets them again.
  world().time().SetTargetFrameRate(kFrameRate);
  world().SetScreenNeverSleeps(true);
}

// ---- Ad breaks --------------------------------------------------------------------------

void GameManager::ShowInterStatialAds(int InterCallingIndux, const std::string& /*scaneName*/,
                                      engine::Ref<engine::GameObject> /*obj*/, float /*time*/) {
  // Re-arms HandleAfterAdCompletion. If this stayed true from the last break, the new one would
  // never hide its cover or the MREC there. It has to come before the routine starts, as does the
  // style the routine reads.
  CalledOnlyOnce = false;
  AfterCallingInterstatialads = InterCallingIndux;
  InterStatialStr.clear();
  StartRoutine(RestartCoroutine(), "RestartCoroutine");
}

bool GameManager::ShouldShowAd() {
  auto* ads = monetization::AdsManager::Instance.get();
  return ads != nullptr && ads->HasInterstitial();
}

engine::Routine GameManager::RestartCoroutine() {
  if (!ShouldShowAd()) {
    HandleAfterAdCompletion();
    co_return;
  }
  engine::Ref<GameManager> self(this);
  // The ads manager is fetched again here because a second may have passed since ShouldShowAd. The
  // completion callback captures only the Ref, as it can arrive after this object has gone.
  auto askForAd = [this, self] {
    if (auto* ads = monetization::AdsManager::Instance.get())
      ads->ShowInterstitials(
          [self] {
            if (auto* manager = self.get()) manager->HandleAfterAdCompletion();
          },
          InterStatialStr);
  };
  // Uncovered style: ad requested at 0 s, cover switched off at 0.5 s, break ended at 1.5 s. Style
  // 0: cover on at 0 s, ad requested at 1 s, cover off at 1.5 s, break ended at 2.5 s. The timed
  // ending closes the break even if the ad never calls back.
  if (AfterCallingInterstatialads != 0) {
    askForAd();
    co_await engine::WaitForSeconds{0.5f};
    SetLoadingScreen(false);
    co_await engine::WaitForSeconds{1};
    HandleAfterAdCompletion();
  } else {
    SetLoadingScreen(true);
    co_await engine::WaitForSeconds{1};
    askForAd();
    co_await engine::WaitForSeconds{0.5f};
    SetLoadingScreen(false);
    co_await engine::WaitForSeconds{1};
    HandleAfterAdCompletion();
  }
}

void GameManager::HandleAfterAdCompletion() {
  // Whichever of the callback and the timer comes second stops here, so an MREC shown in between
  // is not hidden again.
  if (CalledOnlyOnce) return;
  SetLoadingScreen(false);
  CalledOnlyOnce = true;
  if (auto* ads = monetization::AdsManager::Instance.get()) ads->HideMREC();
}

void GameManager::SetLoadingScreen(bool active) {
  if (auto* cover = LoadingScreen.get()) cover->SetActive(active);
}

// ---- Rewarded unlocks -------------------------------------------------------------------

void GameManager::ShowRewarded(const std::string& /*Placemnt*/,
                               engine::Ref<RewardedVideoAdCaller> rewardedVideoAd) {
  waitingLock_ = std::move(rewardedVideoAd);
  // Copied now, while the lock is alive; once its scene is left the key could no longer be read
  // from it. A lock that is already gone gives an empty key, and then a reward has nothing to
  // store.
  waitingKey_ = waitingLock_.live() ? waitingLock_->key() : std::string();
  auto* ads = monetization::AdsManager::Instance.get();
  if (ads == nullptr) {
    world().log().Warning("GameManager: no ads manager; the item stays locked");
    return;
  }
  engine::Ref<GameManager> self(this);
  ads->ShowRewarded(
      [self] {
        if (auto* manager = self.get()) manager->ClaiRewardCallerFun();
      },
      InterStatialStr);
}

void GameManager::ClaiRewardCallerFun() {
  auto* lock = waitingLock_.get();
  if (lock == nullptr) {
    // The lock went with its scene while the video played: the reward is still stored, so
    // the item opens the next time its lock starts.
    if (!waitingKey_.empty()) world().prefs().SetInt(waitingKey_, 1);
    return;
  }
  // Keeps a failing unlock from throwing back into the ads code that called the reward callback.
  try {
    lock->VideoWatches();
  } catch (const std::exception& error) {
    world().log().Warning(std::string("GameManager: the unlock stopped half-way: ") + error.what());
  }
}

void GameManager::HideMrec() {
  Invoke("HideMrecFun", 0.7f);
}

void GameManager::HideMrecFun() {
  // Judged when the delay ends, not when HideMrec was called: a cover raised within those 0.7 s
  // keeps the MREC in place.
  const auto* cover = LoadingScreen.get();
  if (cover && cover->activeSelf()) return;
  if (auto* ads = monetization::AdsManager::Instance.get()) ads->HideMREC();
}

void RegisterGameManager(engine::Registry& registry) {
  registry.Add<GameManager>("GameManager")
      .Field("SfxSoundLevel", &GameManager::SfxSoundLevel)
      .Field("isSoundOf", &GameManager::isSoundOf)
      .Field("AfterCallingInterstatialads", &GameManager::AfterCallingInterstatialads)
      .Field("LoadingScreen", &GameManager::LoadingScreen)
      .Op("RestartCoroutine", &GameManager::RestartCoroutine)
      .Op("HandleAfterAdCompletion", &GameManager::HandleAfterAdCompletion)
      .Op("ClaiRewardCallerFun", &GameManager::ClaiRewardCallerFun)
      .Op("HideMrec", &GameManager::HideMrec)
      .Op("HideMrecFun", &GameManager::HideMrecFun);
}

}  // namespace game
