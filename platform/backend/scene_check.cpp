// The scene checker.
#include "platform/backend/scene_check.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/backend/asset_check.h"
#include "platform/backend/headless.h"
#include "platform/backend/scratch_folder.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace backend {

namespace {

// What a document is checked against besides its own fields.
struct CheckScope {
  const std::vector<std::string>& buildList;
  // Objects looked up by name must be in the document; a prefab's are found in the scene
  // that places it, so prefabs skip that test.
  bool namesInDocument = true;
};

// The names a component looks up that no object of the document has, and the scenes it
// hands over to that the build list lacks.
void CheckNames(const engine::Component& component, const engine::Instantiation& made,
                const CheckScope& scope, std::vector<std::string>& found) {
  std::vector<std::string> names;
  component.LookedUpNames(names);
  if (scope.namesInDocument)
    for (const auto& name : names) {
      const bool present = std::any_of(made.created.begin(), made.created.end(),
                                       [&](const auto* o) { return o->name() == name; });
      if (!present)
        found.push_back("looks up an object named \"" + name +
                        "\" at run time, and the scene has none");
    }
  std::vector<std::string> scenes;
  component.SceneTargets(scenes);
  for (const auto& scene : scenes)
    if (std::find(scope.buildList.begin(), scope.buildList.end(), scene) == scope.buildList.end())
      found.push_back("hands over to scene \"" + scene + "\", which is not in the build list");
}

// Every problem the components themselves report (slots their setup needs, names they look
// up, scenes they open).
void CheckComponents(const engine::Instantiation& made, const std::string& where,
                     const CheckScope& scope, std::vector<std::string>& problems) {
  for (std::size_t i = 0; i < made.created.size(); ++i) {
    const engine::GameObject& object = *made.created[i];
    const std::string id = i < made.ids.size() ? made.ids[i] : object.name();
    for (const auto& component : object.components()) {
      std::vector<std::string> found;
      try {
        component->CheckSetup(found);
        CheckNames(*component, made, scope, found);
      } catch (const std::exception& e) {
        found.push_back(std::string("the check itself failed: ") + e.what());
      }
      for (const auto& problem : found)
        problems.push_back(where + ": object \"" + id + "\" (" + object.name() + "), component " +
                           std::string(component->typeName()) + ": " + problem);
    }
  }
}

// Builds one document detached (no component runs), keeps its problems, then frees it.
void Check(engine::World& world, const nlohmann::json& document, const std::string& where,
           const CheckScope& scope, std::vector<std::string>& problems) {
  engine::Instantiation made;
  try {
    made = engine::InstantiateDocument(world, document, where);
  } catch (const std::exception& e) {
    problems.push_back(where + ": cannot be built: " + e.what());
    return;
  }
  problems.insert(problems.end(), made.errors.begin(), made.errors.end());
  CheckComponents(made, where, scope, problems);
  world.DiscardDetached(made.created);
}

}  // namespace

std::vector<std::string> CheckScenes(const engine::Registry& registry, engine::Resources& resources,
                                     const std::vector<RequiredPrefab>& required) {
  ScratchFolder scratch("dovrenna-check-");
  HeadlessBackend headless(resources.settings().screenSize);
  engine::World world(registry, resources, headless, engine::WorldOptions{scratch.path(), 1});
  std::vector<std::string> problems = CheckAssetFiles(resources);

  const auto buildList = world.scenes().buildList();
  if (buildList.empty()) problems.push_back("the project lists no scenes");
  for (const auto& scene : buildList) {
    const nlohmann::json* document = nullptr;
    try {
      document = &world.scenes().Document(scene);
    } catch (const engine::SceneError& e) {
      problems.push_back(e.what());
      continue;
    }
    Check(world, *document, "scene " + scene, {buildList}, problems);
  }

  for (const auto& path : resources.PrefabPaths()) {
    std::string error;
    const engine::Prefab* prefab = resources.LoadPrefab(path, &error);
    if (!prefab) {
      problems.push_back("resource " + path + ": " + error);
      continue;
    }
    // An object list is a prefab; other documents (animation controllers ...) only parse.
    const nlohmann::json& document = prefab->document;
    if (document.is_object() && document.contains("objects"))
      Check(world, document, "prefab " + path, {buildList, false}, problems);
  }
  for (const auto& need : required)
    if (const std::string problem = engine::PrefabRootProblem(world, need.path, need.rootType);
        !problem.empty())
      problems.push_back("resource " + need.path + ": " + problem + "; the game makes " + need.use +
                         " from it");
  return problems;
}

}  // namespace backend
