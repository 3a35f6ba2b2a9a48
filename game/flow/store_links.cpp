// The store links, kept by the world.
#include "game/flow/store_links.h"

#include "platform/engine/world.h"

namespace game {

StoreLinks& StoreLinks::Of(engine::World& world) {
  return world.state<StoreLinks>();
}

}  // namespace game
