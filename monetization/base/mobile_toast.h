// The game's one way of showing a short system toast. A toast that cannot be shown is simply
// not shown.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace monetization {

class MobileToast {
 public:
  MobileToast() = delete;
  // Main thread. Never throws.
  static void Show(engine::World& world, const std::string& message, bool isLong);
};

}  // namespace monetization
