// The scene checker.
#include "platform/backend/scene_check.h"

#include <filesystem>
#include <random>

#include "platform/backend/headless.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace backend {

namespace {

// The checking world's data folder: never the player's, so a check cannot touch stored
// preferences; removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("dovrenna-check-" + std::to_string(rd()) + std::to_string(rd()));
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Every problem the components themselves report (slots their setup needs).
void CheckComponents(const engine::Instantiation& made, const std::string& where,
                     std::vector<std::string>& problems) {
  for (std::size_t i = 0; i < made.created.size(); ++i) {
    const engine::GameObject& object = *made.created[i];
    const std::string id = i < made.ids.size() ? made.ids[i] : object.name();
    for (const auto& component : object.components()) {
      std::vector<std::string> found;
      try {
        component->CheckSetup(found);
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
           std::vector<std::string>& problems) {
  engine::Instantiation made;
  try {
    made = engine::InstantiateDocument(world, document, where);
  } catch (const std::exception& e) {
    problems.push_back(where + ": cannot be built: " + e.what());
    return;
  }
  problems.insert(problems.end(), made.errors.begin(), made.errors.end());
  CheckComponents(made, where, problems);
  world.DiscardDetached(made.created);
}

}  // namespace

std::vector<std::string> CheckScenes(const engine::Registry& registry,
                                     engine::Resources& resources) {
  ScratchFolder scratch;
  HeadlessBackend headless(resources.settings().screenSize);
  engine::World world(registry, resources, headless, engine::WorldOptions{scratch.path(), 1});
  std::vector<std::string> problems;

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
    Check(world, *document, "scene " + scene, problems);
  }

  for (const auto& path : resources.PrefabPaths()) {
    std::string error;
    const engine::Prefab* prefab = resources.LoadPrefab(path, &error);
    if (!prefab) {
      problems.push_back("resource " + path + ": " + error);
      continue;
    }
    // An object list is a prefab; other documents (animation controllers ...) only parse.
    if (prefab->document.is_object() && prefab->document.contains("objects"))
      Check(world, prefab->document, "prefab " + path, problems);
  }
  return problems;
}

}  // namespace backend
