// The shipped assets as the scene checker sees them with every component type of the program:
// no problem in any scene, prefab, sprite or sound.
#include <gtest/gtest.h>

#include <string>

#include "app/registry.h"
#include "platform/backend/scene_check.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"

namespace {

TEST(SceneCheck, TheShippedAssetsAreClean) {
  engine::Registry registry;
  app::RegisterAllTypes(registry);  // the shipped scenes use the game's components
  engine::Resources resources(DOVRENNA_SOURCE_ASSETS);
  std::string lines;
  for (const auto& problem : backend::CheckScenes(registry, resources)) lines += problem + "\n";
  EXPECT_TRUE(lines.empty()) << lines;
}

}  // namespace
