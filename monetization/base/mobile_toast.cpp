// The toast, through the OS bridge; every failure on the way is swallowed.
#include "monetization/base/mobile_toast.h"

#include "platform/engine/world.h"
#include "platform/services/os_bridge.h"

namespace monetization {

void MobileToast::Show(engine::World& world, const std::string& message, bool isLong) {
  auto* bridge = world.service<services::OsBridge>();
  if (!bridge) {
    world.log().Warning("MobileToast: no OS bridge; toast not shown: " + message);
    return;
  }
  try {
    bridge->ShowToast(message, isLong);
  } catch (...) {
    // A toast that cannot be shown is simply not shown.
  }
}

}  // namespace monetization
