// The game's component types, and the ads layer's statics, as far as the floor under test
// reaches. CMake compiles this file once for each such floor (tests/CMakeLists.txt,
// dovrenna_game_types), defining DOVRENNA_REACHES_<FOLDER> for every floor that floor reaches,
// so that a test of the flow registers the ads' and the flow's types and links nothing above
// them. A test of the whole program gets the program's own list.
#include "tests/support/game_world.h"

#ifdef DOVRENNA_REACHES_APP
#include "app/registry.h"
#else
#ifdef DOVRENNA_REACHES_GAME_SCENES
#include "game/scenes/types.h"
#endif
#ifdef DOVRENNA_REACHES_GAME_STATE
#include "game/state/game_manager_state.h"
#include "platform/engine/registry.h"
#endif
#ifdef DOVRENNA_REACHES_GAME_INTERACTION
#include "game/interaction/types.h"
#endif
#ifdef DOVRENNA_REACHES_GAME_FLOW
#include "game/flow/types.h"
#endif
#ifdef DOVRENNA_REACHES_GAME_SOUND
#include "game/sound/types.h"
#endif
#ifdef DOVRENNA_REACHES_GAME_ALBUM
#include "game/album/album_page.h"
#endif
#ifdef DOVRENNA_REACHES_GAME_KITCHEN
#include "game/kitchen/types.h"
#endif
#ifdef DOVRENNA_REACHES_SCREENS
#include "screens/types.h"
#endif
#ifdef DOVRENNA_REACHES_ENGAGEMENT
#include "engagement/types.h"
#endif
#ifdef DOVRENNA_REACHES_PROMO
#include "promo/types.h"
#endif
#endif
#ifdef DOVRENNA_REACHES_MONETIZATION_BASE
#include "monetization/base/types.h"
#endif
#ifdef DOVRENNA_REACHES_MONETIZATION_CONSENT
#include "monetization/consent/types.h"
#endif
#ifdef DOVRENNA_REACHES_MONETIZATION_ADS
#include "monetization/ads/types.h"
#endif

namespace testing_support {

#if defined(DOVRENNA_REACHES_GAME_STATE) && !defined(DOVRENNA_REACHES_GAME_FLOW)
namespace {

// The game manager as the floors beside the flow meet it: the drag memory and the pop-up flag,
// live once it wakes. The flow's manager adds the ad breaks on top, which such a floor never
// reaches, so its scenes place this one under the same name.
class GameManagerOfTheState : public game::GameManagerState {
 public:
  void Awake() override { Live = engine::Ref<game::GameManagerState>(this); }
};

}  // namespace
#endif

// In the program's order (app/registry.cpp): a type is registered after its base.
void RegisterGameTypes(engine::Registry& registry) {
#ifdef DOVRENNA_REACHES_APP
  app::RegisterAllTypes(registry);
#else
#ifdef DOVRENNA_REACHES_MONETIZATION_BASE
  monetization::RegisterBaseTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_MONETIZATION_CONSENT
  monetization::RegisterConsentTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_MONETIZATION_ADS
  monetization::RegisterAdsTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_GAME_SCENES
  game::RegisterSceneTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_GAME_FLOW
  game::RegisterFlowTypes(registry);
#elif defined(DOVRENNA_REACHES_GAME_STATE)
  registry.Add<GameManagerOfTheState>("GameManager");
#endif
#ifdef DOVRENNA_REACHES_GAME_INTERACTION
  game::RegisterInteractionTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_GAME_SOUND
  game::RegisterSoundTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_GAME_ALBUM
  album::RegisterAlbumTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_GAME_KITCHEN
  game::RegisterKitchenTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_SCREENS
  screens::RegisterScreenTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_ENGAGEMENT
  engagement::RegisterEngagementTypes(registry);
#endif
#ifdef DOVRENNA_REACHES_PROMO
  promo::RegisterPromoTypes(registry);
#endif
#endif
  (void)registry;
}

void StartNewProgram() {
#ifdef DOVRENNA_REACHES_MONETIZATION_BASE
  monetization::ResetBaseState();
#endif
#ifdef DOVRENNA_REACHES_MONETIZATION_ADS
  monetization::ResetAdsState();
#endif
}

}  // namespace testing_support
