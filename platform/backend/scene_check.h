// The scene checker behind `dovrenna --check-scenes`: checks the sprites and sounds
// (asset_check.h), builds every scene of the build list and every prefab under
// assets/resources in a fresh world, runs no component, and lists every problem the loader
// finds, every slot a component lacks (Component::CheckSetup), every
// object name it looks up that its scene lacks and every scene it hands over to that the
// build list lacks.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Registry;
class Resources;
}  // namespace engine

namespace backend {

// A template the program itself makes at run time, whatever the scenes hold: its resource
// path, the component type its root must hold and what it is made for (for the message).
struct RequiredPrefab {
  std::string path;
  std::string rootType;
  std::string use;
};

// Every problem, one line each naming its scene or resource, object and component; empty
// when everything loads. Resources that are not object lists are only checked to parse;
// each of `required` must be there and make what it is used for.
std::vector<std::string> CheckScenes(const engine::Registry& registry, engine::Resources& resources,
                                     const std::vector<RequiredPrefab>& required = {});

}  // namespace backend
