// A test world with every game component type, and cross-scene statics back at their
// starting values, as at the start of the program.
#pragma once

#include "engagement/types.h"
#include "game/flow/types.h"
#include "game/interaction/types.h"
#include "game/scenes/types.h"
#include "game/sound/types.h"
#include "monetization/ads/types.h"
#include "monetization/consent/types.h"
#include "tests/support/harness.h"

namespace testing_support {

inline void RegisterGameTypes(engine::Registry& registry) {
  game::RegisterFlowTypes(registry);
  game::RegisterInteractionTypes(registry);
  game::RegisterSceneTypes(registry);
  game::RegisterSoundTypes(registry);
  monetization::RegisterAdsTypes(registry);
  monetization::RegisterConsentTypes(registry);
  engagement::RegisterEngagementTypes(registry);
}

inline void ResetGameState() {
  game::ResetFlowState();
  game::ResetInteractionState();
  game::ResetSceneState();
  game::ResetSoundState();
  monetization::ResetAdsState();
  monetization::ResetConsentState();
  engagement::ResetEngagementState();
}

// A fresh program: statics reset, every game type registered.
inline TestWorldOptions GameWorldOptions(TestWorldOptions options = {}) {
  ResetGameState();
  auto extra = options.registerTypes;
  options.registerTypes = [extra](engine::Registry& registry) {
    RegisterGameTypes(registry);
    if (extra) extra(registry);
  };
  return options;
}

}  // namespace testing_support
