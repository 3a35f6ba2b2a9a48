// The one place where the program's component types are gathered. The engine's own types
// (camera, colliders, renderers, UI, audio, animation, particles, tweens) come with every
// Registry; each folder of the game adds a call here as it joins the program, floor by floor.
#include "app/registry.h"

#include "engagement/types.h"
#include "game/album/album_page.h"
#include "game/flow/types.h"
#include "game/interaction/types.h"
#include "game/kitchen/types.h"
#include "game/scenes/types.h"
#include "game/sound/types.h"
#include "monetization/ads/types.h"
#include "monetization/base/types.h"
#include "monetization/consent/types.h"
#include "platform/engine/registry.h"
#include "promo/types.h"
#include "screens/types.h"

namespace app {

void RegisterAllTypes(engine::Registry& registry) {
  monetization::RegisterBaseTypes(registry);
  monetization::RegisterConsentTypes(registry);
  monetization::RegisterAdsTypes(registry);
  game::RegisterSceneTypes(registry);
  game::RegisterFlowTypes(registry);
  game::RegisterInteractionTypes(registry);
  game::RegisterSoundTypes(registry);
  album::RegisterAlbumTypes(registry);
  game::RegisterKitchenTypes(registry);
  screens::RegisterScreenTypes(registry);
  engagement::RegisterEngagementTypes(registry);
  promo::RegisterPromoTypes(registry);
}

}  // namespace app
