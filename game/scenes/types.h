// The visual helpers' component types, registered for scene files and calls by name. They
// keep no statics, so there is nothing to reset between runs.
#pragma once

namespace engine {
class Registry;
}

namespace game {

void RegisterSceneTypes(engine::Registry& registry);

}  // namespace game
