// The banner strip at the bottom of the screen stays free of what a child taps, drags or drops
// on: the scene check passes on the shipped scenes, and names the scene and the object when
// the packing's cake is moved down into the strip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/registry.h"
#include "platform/backend/scene_check.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Problems(const fs::path& assets) {
  engine::Registry registry;
  app::RegisterAllTypes(registry);
  engine::Resources resources(assets);
  return backend::CheckScenes(registry, resources);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

TEST(ShippedReach, NothingATouchReachesLiesUnderTheBannerStripUntilADraggableIsMovedThere) {
  EXPECT_EQ(Problems(DOVRENNA_SOURCE_ASSETS), std::vector<std::string>{})
      << Joined(Problems(DOVRENNA_SOURCE_ASSETS));

  testing_support::TempFolder copy;
  fs::copy(DOVRENNA_SOURCE_ASSETS, copy.path(), fs::copy_options::recursive);
  const fs::path sceneFile = copy.path() / "scenes" / "Scene7.json";
  auto scene = nlohmann::json::parse(testing_support::ReadText(sceneFile));
  bool moved = false;
  for (auto& object : scene["objects"])
    if (object["id"] == "cakeGroup") {
      // The cake the child drags into the box, lowered until its collider's foot is in the strip.
      object["position"][1] = -3.2;
      moved = true;
    }
  ASSERT_TRUE(moved) << "the shipped packing has no cakeGroup";
  std::ofstream(sceneFile) << scene.dump(2);

  const std::vector<std::string> expected = {
      R"(scene Scene7: object "cakeGroup" (PackCake), BoxCollider: a touch target that reaches into the banner's strip at the bottom of the screen (its lowest point is 31 px from the bottom; the strip is 50 px high))"};
  const auto problems = Problems(copy.path());
  EXPECT_EQ(problems, expected) << Joined(problems);
}

}  // namespace
