// Scenes: JSON files listed in build order in the project settings, loaded by name or build
// index at the start of the next frame. Loading destroys every object not kept across loads,
// instantiates the new scene (all objects, then Awake and OnEnable per active object in file
// order) and raises the active-scene-changed notification. The same object-list format
// serves prefabs (object templates by resource path), which a scene can place with overrides.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
class GameObject;
class Subscription;
struct Prefab;

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  int handle = -1;  // distinct for every load
  bool valid() const { return handle >= 0; }
};

// The result of instantiating an object list: the objects made (in file order, prefab
// contents in place) and every problem found, each naming where it was.
struct Instantiation {
  std::vector<GameObject*> created;
  std::vector<std::string> ids;  // the full id of each created object ("instance/child")
  GameObject* root = nullptr;    // the first object without a parent
  std::vector<std::string> errors;
};

// Builds objects from a document {"objects": [...]} without adopting them into the world.
// `where` names the document in messages ("scene HomePage", "prefab Prefabs/X").
Instantiation InstantiateDocument(World& world, const nlohmann::json& document,
                                  const std::string& where);

// Scene checks of a template made at run time: what keeps the prefab at `path` (or `prefab`)
// from making an object whose root holds a component of type `rootType` (a registered name;
// empty: any root): it is missing, cannot be built, holds no objects or its root lacks the
// component. Empty when nothing does. The prefab is built detached and freed again; no component
// runs.
std::string PrefabRootProblem(World& world, std::string_view path, std::string_view rootType);
std::string PrefabRootProblem(World& world, const Prefab& prefab, std::string_view rootType);

class SceneManager {
 public:
  using ChangedHandler = std::function<void(const SceneInfo& previous, const SceneInfo& next)>;

  explicit SceneManager(World& world);
  ~SceneManager();

  const std::vector<std::string>& buildList() const { return buildList_; }
  int BuildIndexOf(std::string_view name) const;
  // Requests a load at the start of the next frame; false (and an error in the log) when
  // the scene is not in the build list.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  const SceneInfo& activeScene() const { return active_; }
  bool loadPending() const { return pending_.has_value(); }

  // A scene document given in memory (tests, tools); added to the end of the build list
  // when it is not in it.
  void AddScene(const std::string& name, nlohmann::json document);
  // The document of a scene: from memory or its file; throws SceneError.
  const nlohmann::json& Document(std::string_view name);

  Subscription OnActiveSceneChanged(ChangedHandler handler);

  // Frame step: applies a requested load. Returns true when a scene became active. A scene
  // that fails to load leaves the current one in place and logs every problem.
  bool ApplyPending();

 private:
  World& world_;
  std::vector<std::string> buildList_;
  // Held apart, so that this header only names the JSON type.
  std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> documents_;
  std::optional<std::string> pending_;
  SceneInfo active_;
  int nextHandle_ = 0;
  // Shared, so that a handler that unsubscribes while it runs finishes safely.
  std::map<int, std::shared_ptr<ChangedHandler>> handlers_;
  int nextHandler_ = 0;
};

}  // namespace engine
