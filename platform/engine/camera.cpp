#include "platform/engine/camera.h"

namespace engine {

void Cameras::Refresh() { (void)world_; }
void RegisterCameraTypes(Registry&) {}

}  // namespace engine
