// Registration of the advertising layer's component types and the reset of its statics.
#include "monetization/ads/types.h"

#include "monetization/ads/analytics_manager.h"
#include "monetization/ads/monetization_debugger.h"
#include "monetization/ads/thread_dispatcher.h"
#include "platform/engine/registry.h"

namespace monetization {

void RegisterAdsTypes(engine::Registry& registry) {
  registry.Add<ThreadDispatcher>("ThreadDispatcher");
  registry.Add<MonetizationDebugger>("MonetizationDebugger");
}

void ResetAdsState() {
  ThreadDispatcher::Reset();
  ResetAnalyticsState();
}

}  // namespace monetization
