// Registration of the consent layer's component types and the reset of its statics.
#pragma once

namespace engine {
class Registry;
}

namespace monetization {

void RegisterConsentTypes(engine::Registry& registry);
void ResetConsentState();

}  // namespace monetization
