// Registration of the start-up scene's components (policy panel, loading bar, privacy button,
// loading-screen ads) and the reset of their statics.
#pragma once

namespace engine {
class Registry;
}

namespace monetization {

void RegisterSplashTypes(engine::Registry& registry);
void ResetSplashState();

}  // namespace monetization
