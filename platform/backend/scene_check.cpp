// The scene checker.
#include "platform/backend/scene_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/backend/asset_check.h"
#include "platform/backend/headless.h"
#include "platform/backend/scratch_folder.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/camera.h"
#include "platform/engine/physics.h"
#include "platform/engine/ui.h"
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

// The screen rectangle of a UI element as its canvas lays it out: through its parents' rect
// transforms up to the outermost canvas, which fills the screen. An element with no canvas
// above it (a prefab's panel, made into a canvas at run time) is laid out on the screen too.
engine::Rect UiRect(const engine::GameObject& object, const engine::Rect& screen) {
  const engine::Canvas* root = nullptr;
  for (const engine::GameObject* o = &object; o; o = o->parent())
    if (const auto* c = o->GetComponent<engine::Canvas>()) root = c;
  const float scale = root ? root->scaleFactor() : 1;
  const auto rectOf = [&](const auto& self, const engine::GameObject& o) -> engine::Rect {
    if (root && &o == &root->gameObject()) return screen;
    const engine::Rect parent = o.parent() ? self(self, *o.parent()) : screen;
    const auto* rt = o.GetComponent<engine::RectTransform>();
    return rt ? rt->LayoutIn(parent, scale) : parent;
  };
  return rectOf(rectOf, object);
}

std::string Pixels(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(v));
  return text;
}

// What is wrong with where a touch target lies, or an empty text. A target wholly off the
// screen waits off-stage for a slide to bring it in (a next button, a tool) and is left be;
// one the screen's edge cuts, or one reaching into the banner's strip, a finger would miss.
std::string ReachProblem(const engine::Rect& r, const engine::Rect& screen, float strip) {
  constexpr float kSlack = 0.5f;  // rounding of the layout
  const bool wholelyOff = r.x + r.width <= screen.x || r.x >= screen.x + screen.width ||
                          r.y + r.height <= screen.y || r.y >= screen.y + screen.height;
  if (wholelyOff) return {};
  if (r.x < screen.x - kSlack)
    return "runs off the left edge of the screen (its left side is at x " + Pixels(r.x) + ")";
  if (r.x + r.width > screen.x + screen.width + kSlack)
    return "runs off the right edge of the screen (it reaches x " + Pixels(r.x + r.width) +
           " of " + Pixels(screen.width) + ")";
  if (r.y + r.height > screen.y + screen.height + kSlack)
    return "runs off the top of the screen (it reaches y " + Pixels(r.y + r.height) + " of " +
           Pixels(screen.height) + ")";
  if (r.y < screen.y + strip - kSlack)
    return "reaches into the banner's strip at the bottom of the screen (its lowest point is " +
           Pixels(r.y - screen.y) + " px from the bottom; the strip is " + Pixels(strip) +
           " px high)";
  return {};
}

// Every button, draggable and drop target (every UI button and every collider) must lie
// where a finger reaches it: on the screen, above the banner's strip at the bottom. Places
// are read as the document sets them, at the project's screen size, colliders through the
// document's main camera (a document without one, a prefab, has its colliders placed by the
// scene that uses it).
void CheckReach(engine::World& world, const engine::Instantiation& made, const std::string& where,
                std::vector<std::string>& problems) {
  const engine::Vector2 size = world.backend().ScreenSize();
  const engine::Rect screen{0, 0, size.x, size.y};
  const float strip = world.resources().settings().bannerStrip;
  const engine::Camera* camera = nullptr;
  for (const auto* o : made.created)
    if (const auto* c = o->GetComponent<engine::Camera>(); c && o->CompareTag("MainCamera")) {
      camera = c;
      break;
    }
  for (std::size_t i = 0; i < made.created.size(); ++i) {
    const engine::GameObject& object = *made.created[i];
    const std::string id = i < made.ids.size() ? made.ids[i] : object.name();
    const auto report = [&](const char* what, const engine::Rect& r) {
      if (const std::string problem = ReachProblem(r, screen, strip); !problem.empty())
        problems.push_back(where + ": object \"" + id + "\" (" + object.name() + "), " + what +
                           ": a touch target that " + problem);
    };
    if (object.GetComponent<engine::Button>()) report("button", UiRect(object, screen));
    if (!camera) continue;
    for (const auto& component : object.components()) {
      const auto* collider = dynamic_cast<const engine::Collider*>(component.get());
      if (!collider) continue;
      const engine::Rect w = collider->worldBounds();
      const engine::Vector3 a = camera->WorldToScreenPoint({w.x, w.y, 0});
      const engine::Vector3 b = camera->WorldToScreenPoint({w.x + w.width, w.y + w.height, 0});
      report(std::string(component->typeName()).c_str(),
             {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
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
  CheckReach(world, made, where, problems);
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
