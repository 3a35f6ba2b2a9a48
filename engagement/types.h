// Registration of the engagement layer's component types and the reset of its statics.
#pragma once

namespace engine {
class Registry;
}

namespace engagement {

void RegisterEngagementTypes(engine::Registry& registry);
void ResetEngagementState();

}  // namespace engagement
