// Registration of the monetization base's component types and the reset of its statics.
#include "monetization/base/types.h"

#include "monetization/base/monetization_debugger.h"
#include "monetization/base/thread_dispatcher.h"
#include "platform/engine/registry.h"

namespace monetization {

void RegisterBaseTypes(engine::Registry& registry) {
  registry.Add<ThreadDispatcher>("ThreadDispatcher");
  registry.Add<MonetizationDebugger>("MonetizationDebugger");
}

void ResetBaseState() {
  ThreadDispatcher::Reset();
}

}  // namespace monetization
