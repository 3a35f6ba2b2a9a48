// The rewarded-video lock: locked at start unless its item was unlocked before, unlocked when
// the game manager hands it the reward.
#include "game/flow/rewarded_video_ad_caller.h"

#include "game/flow/game_manager.h"
#include "game/state/run.h"
#include "platform/engine/physics.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

// Decides at start whether the item above this lock is open, and opens it once the reward arrives.
// Start takes the key from the parent's name, so it has to run before Unlock can store anything.
// From there the lock either goes through Unlock at once or turns the item's collider and button
// off. WatchRewardedVideo then hands the game manager a reference to this lock, and both ways of
// opening end in Unlock, which destroys the lock object.
engine::Ref<engine::GameObject>& RewardedVideoAdCaller::obj_get(engine::World& world) {
  return Run::Of(world).offerHides;
}

void RewardedVideoAdCaller::Start() {
  const auto* parent = gameObject().parent();
  prefName = parent ? parent->name() : std::string();
  if (parent == nullptr) world().log().Warning("RewardedVideoAdCaller: the lock has no item");
  // This comes before the stored unlock is checked, so a lock that opens at once still puts its
  // object in the shared slot.
  if (obj_false.live()) obj_get(world()) = obj_false;
  // A key that was never stored reads as 0 and leaves the item locked. With an empty name the
  // lookup is skipped, so such a lock starts locked every time.
  if (!prefName.empty() && world().prefs().GetInt(prefName, 0) == 1) {
    VideoWatchesStartCaller();
    return;
  }
  SetParentCollider(false);
  world().log().Info("Make Parent button Disable Or draging etc..");
  if (auto* button = btn_obj.get() ? btn_obj->GetComponent<engine::Button>() : nullptr)
    button->interactable = false;
}

void RewardedVideoAdCaller::WatchRewardedVideo() {
  auto* manager = engine::InstanceIn(GameManager::Instance, world());
  if (manager == nullptr) {
    world().log().Warning("RewardedVideoAdCaller: no game manager; the item stays locked");
    return;
  }
  manager->ShowRewarded(world().scenes().activeScene().name,
                        engine::Ref<RewardedVideoAdCaller>(this));
}

void RewardedVideoAdCaller::VideoWatches() {
  Unlock(true);
}

void RewardedVideoAdCaller::VideoWatchesStartCaller() {
  Unlock(false);
}

void RewardedVideoAdCaller::Unlock(bool clickButton) {
  // The key first: whatever fails below, the item opens the next time its lock starts.
  if (!prefName.empty()) world().prefs().SetInt(prefName, 1);
  SetParentCollider(true);
  world().log().Info("Make Parent button Enable Or draging etc..");
  if (auto* button = btn_obj.get() ? btn_obj->GetComponent<engine::Button>() : nullptr) {
    button->interactable = true;
    // The click comes after the button is interactable again. An item opened from the stored key
    // is not clicked, or it would choose itself as the scene starts.
    if (clickButton) button->Click();
  }
  world().Destroy(gameObject());
}

// Does nothing without a parent or without a box collider on it; an item that has no box is locked
// through its button alone.
void RewardedVideoAdCaller::SetParentCollider(bool enabled) {
  if (auto* parent = gameObject().parent())
    if (auto* box = parent->GetComponent<engine::BoxCollider>()) box->SetEnabled(enabled);
}

void RegisterRewardedVideoAdCaller(engine::Registry& registry) {
  registry.Add<RewardedVideoAdCaller>("RewardedVideoAdCaller")
      .Field("btn_obj", &RewardedVideoAdCaller::btn_obj)
      .Field("obj_false", &RewardedVideoAdCaller::obj_false)
      .Op("WatchRewardedVideo", &RewardedVideoAdCaller::WatchRewardedVideo)
      .Op("VideoWatches", &RewardedVideoAdCaller::VideoWatches)
      .Op("VideoWatchesStartCaller", &RewardedVideoAdCaller::VideoWatchesStartCaller);
}

}  // namespace game
