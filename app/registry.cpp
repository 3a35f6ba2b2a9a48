// The one place where the program's component types are gathered. The engine's own types
// (camera, colliders, renderers, UI, audio, animation, particles, tweens) come with every
// Registry; each game folder adds a call here as it joins the program.
#include "app/registry.h"

#include "engagement/types.h"
#include "game/flow/types.h"
#include "game/interaction/types.h"
#include "game/scenes/types.h"
#include "game/sound/types.h"
#include "monetization/ads/types.h"
#include "monetization/consent/types.h"
#include "platform/engine/registry.h"

namespace app {

void RegisterAllTypes(engine::Registry& registry) {
  game::RegisterFlowTypes(registry);
  game::RegisterInteractionTypes(registry);
  game::RegisterSceneTypes(registry);
  game::RegisterSoundTypes(registry);
  monetization::RegisterAdsTypes(registry);
  monetization::RegisterConsentTypes(registry);
  engagement::RegisterEngagementTypes(registry);
}

void ResetAllState() {
  game::ResetFlowState();
  game::ResetInteractionState();
  game::ResetSceneState();
  game::ResetSoundState();
  monetization::ResetAdsState();
  monetization::ResetConsentState();
  engagement::ResetEngagementState();
}

}  // namespace app
