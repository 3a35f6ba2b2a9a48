// The scene and prefab loader with every game component type, on the shipped assets: any
// bytes are checked as --check-scenes checks a file, then loaded as a scene and played for a
// few frames, or refused with the errors in the log. The input is also the prefab
// "Fuzz/Input", so it can place itself: the nesting and expansion caps must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/registry.h"
#include "monetization/ads/types.h"
#include "monetization/base/types.h"
#include "platform/backend/headless.h"
#include "platform/engine/json_input.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

namespace fs = std::filesystem;

// The ads layer's process-wide statics as a new program finds them; the rest of what a run
// keeps belongs to its world.
void StartNewProgram() {
  monetization::ResetBaseState();
  monetization::ResetAdsState();
}

// A scene or prefab expands to at most this many objects (the loader's cap).
constexpr std::size_t kMaxObjects = 10000;
constexpr int kFrames = 3;

struct Shared {
  engine::Registry registry;
  engine::Resources resources{DOVRENNA_SOURCE_ASSETS};
  fs::path dataDir;

  Shared() {
    app::RegisterAllTypes(registry);
    std::string name = (fs::temp_directory_path() / "dovrenna-scene-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) fuzz::Broken("a scratch folder can be made");
    dataDir = name;
  }
};

Shared& Once() {
  static Shared shared;
  return shared;
}

// What --check-scenes does with a document: build it detached, ask every component about
// its setup, free it.
void CheckDetached(engine::World& world, const nlohmann::json& document) {
  const engine::Instantiation made = engine::InstantiateDocument(world, document, "scene Fuzz");
  fuzz::Expect(made.created.size() <= kMaxObjects, "a document expands to at most 10,000 objects");
  for (const auto* object : made.created)
    for (const auto& component : object->components()) {
      std::vector<std::string> found;
      try {
        component->CheckSetup(found);
        component->LookedUpNames(found);
        component->SceneTargets(found);
      } catch (const std::exception&) {
        // The checker reports a check that throws as a problem of the scene.
      }
    }
  world.DiscardDetached(made.created);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Shared& shared = Once();
  nlohmann::json document;
  try {
    document = engine::ParseJsonInput(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const engine::JsonInputError& e) {
    fuzz::Expect(!e.Describe().empty(), "a refused document says why");
    return 0;
  }
  shared.resources.AddPrefab("Fuzz/Input", document);
  for (const auto& entry : fs::directory_iterator(shared.dataDir)) fs::remove_all(entry.path());

  StartNewProgram();
  {
    backend::HeadlessBackend headless(shared.resources.settings().screenSize);
    engine::WorldOptions options{shared.dataDir, 1};
    options.prefsSync = [](int) { return 0; };
    engine::World world(shared.registry, shared.resources, headless, std::move(options));
    // Counted as the program's standard error sees it: the kept lines are capped, and a
    // refused document may have more errors than that.
    int refusals = 0;
    world.log().AddSink([&refusals](engine::LogLevel, std::string_view text) {
      if (text.starts_with("scene 'Fuzz' was not loaded")) ++refusals;
    });
    CheckDetached(world, document);

    world.scenes().AddScene("Fuzz", document);
    world.scenes().LoadScene("Fuzz");
    world.Frame();
    const bool loaded = world.scenes().activeScene().name == "Fuzz";
    fuzz::Expect(refusals == (loaded ? 0 : 1), "a refused scene is logged once, a loaded one not");
    for (int i = 1; i < kFrames; ++i) world.Frame();
    world.Shutdown();
  }
  StartNewProgram();
  return 0;
}
