// The one place where the program's component types are gathered. The engine's own types
// (camera, colliders, renderers, UI, audio, animation, particles, tweens) come with every
// Registry; each game folder adds a call here as it joins the program.
#include "app/registry.h"

#include "platform/engine/registry.h"

namespace app {

void RegisterAllTypes(engine::Registry& registry) {
  (void)registry;
}

}  // namespace app
