// The hidden "Use Logs" switch.
#include "monetization/base/monetization_debugger.h"

#include "monetization/base/ad_constants.h"
#include "platform/engine/gui.h"
#include "platform/engine/world.h"

namespace monetization {

void MonetizationDebugger::Awake() {
  // Fixed from the screen as it is now; a later resize does not move the switch.
  const engine::Vector2 screen = world().backend().ScreenSize();
  rect_ = engine::Rect{(1 - width) * screen.x, (1 - height) * screen.y, width * screen.x,
                       height * screen.y};
}

void MonetizationDebugger::Start() {
  world().Destroy(gameObject(), kLifeSeconds);
}

void MonetizationDebugger::OnGUI() {
  // Transparent white: the switch is there but not seen.
  if (!world().gui().Button(rect_, "Use Logs", engine::Color{1, 1, 1, 0})) return;
  ++logsCount;
  if (logsCount == kPressThreshold) {
    AdConstants::EnableLogs(world());
    world().log().SetEnabled(true);
  }
}

}  // namespace monetization
