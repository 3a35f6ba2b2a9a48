// The lock on an item that a rewarded video unlocks. It sits on a child of the item; the
// unlock is remembered in the preferences under the item's (the lock's parent's) name, so
// every lock of an item with that name opens with it, in later scenes and later launches.
#pragma once

#include <string>

#include "platform/engine/object.h"

namespace engine {
class Registry;
}

namespace game {

class RewardedVideoAdCaller : public engine::Component {
 public:
  // The object hidden by the last lock that started with one; empty until then. Kept by
  // the run.
  static engine::Ref<engine::GameObject>& obj_get(engine::World& world);

  engine::Ref<engine::GameObject> btn_obj;    // the item's button, off while locked
  engine::Ref<engine::GameObject> obj_false;  // hidden while a video offer is open

  void Start() override;
  // The lock's own button.
  void WatchRewardedVideo();
  // The reward arrived: store the unlock, free the item, choose it, remove the lock.
  void VideoWatches();
  // An unlock found at start: the same without choosing the item.
  void VideoWatchesStartCaller();
  // The unlock key: the item's name, known once the lock has started.
  const std::string& key() const { return prefName; }

 private:
  void Unlock(bool clickButton);
  void SetParentCollider(bool enabled);

  std::string prefName;
};

void RegisterRewardedVideoAdCaller(engine::Registry& registry);

}  // namespace game
