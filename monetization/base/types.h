// Registration of the monetization base's component types (the main-thread dispatcher and
// the log switch) and the reset of its statics.
#pragma once

namespace engine {
class Registry;
}

namespace monetization {

void RegisterBaseTypes(engine::Registry& registry);
void ResetBaseState();

}  // namespace monetization
