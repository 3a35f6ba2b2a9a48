// The store page and privacy-policy addresses the main menu's links open. The store-links
// component of the engagement layer (AdsDefination) sets them at start; the menu, on the
// floor below, only reads them. Empty until set with a usable address. Kept by the world.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace game {

struct StoreLinks {
  static StoreLinks& Of(engine::World& world);

  std::string rates_us;
  std::string privacy_policy;
};

}  // namespace game
