// Registration of the engagement layer's component types.
#pragma once

namespace engine {
class Registry;
}

namespace engagement {

void RegisterEngagementTypes(engine::Registry& registry);

}  // namespace engagement
