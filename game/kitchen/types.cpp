// Registration of the baking scenes' controllers.
#include "game/kitchen/types.h"

#include "game/kitchen/marks.h"
#include "game/kitchen/scene1.h"
#include "game/kitchen/scene2.h"
#include "game/kitchen/scene3.h"
#include "game/kitchen/scene4.h"
#include "game/kitchen/scene5.h"
#include "game/kitchen/scene6.h"
#include "game/kitchen/scene7.h"
#include "game/kitchen/scene8.h"
#include "platform/engine/registry.h"

namespace game {

// Passes the one registry to each baking scene's register function and then to RegisterMarks, each
// adding its own component types in place, so a controller added later needs its call here too.
void RegisterKitchenTypes(engine::Registry& registry) {
  RegisterScene1(registry);
  RegisterScene2(registry);
  RegisterScene3(registry);
  RegisterScene4(registry);
  RegisterScene5(registry);
  RegisterScene6(registry);
  RegisterScene7(registry);
  RegisterScene8(registry);
  RegisterMarks(registry);
}

}  // namespace game
