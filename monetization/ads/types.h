// Registration of the advertising layer's component types and the reset of its statics.
#pragma once

namespace engine {
class Registry;
}

namespace monetization {

void RegisterAdsTypes(engine::Registry& registry);
void ResetAdsState();

}  // namespace monetization
