// Registration of the promotion catalogues' component types and the reset of their statics.
#pragma once

namespace engine {
class Registry;
}

namespace promo {

void RegisterPromoTypes(engine::Registry& registry);
void ResetPromoState();

}  // namespace promo
