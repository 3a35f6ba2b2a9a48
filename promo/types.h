// Registration of the promotion catalogues' component types.
#pragma once

namespace engine {
class Registry;
}

namespace promo {

void RegisterPromoTypes(engine::Registry& registry);

}  // namespace promo
