// Registration of the consent layer's component types.
#pragma once

namespace engine {
class Registry;
}

namespace monetization {

void RegisterConsentTypes(engine::Registry& registry);

}  // namespace monetization
