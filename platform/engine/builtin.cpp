// The engine's built-in component types, registered for scene files and calls by name.
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/input.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/pointer.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"

namespace engine {

// Calls each module's own registration function in turn, so that one call fills the registry with
// the engine's component types. A new module with components needs its include and its call added
// here, or its types stay unknown to the registry.
void RegisterEngineTypes(Registry& registry) {
  RegisterCameraTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterInputTypes(registry);
  RegisterPointerTypes(registry);
  RegisterRenderTypes(registry);
  RegisterUiTypes(registry);
  RegisterAudioTypes(registry);
  RegisterAnimatorTypes(registry);
  RegisterParticleTypes(registry);
  RegisterTweenTypes(registry);
}

}  // namespace engine
