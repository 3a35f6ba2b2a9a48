// Sprite renderers: what is drawn, in which order, and where.
#include "platform/engine/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/particles.h"
#include "tests/support/harness.h"

namespace {

using engine::Rect;
using engine::SpriteRenderer;

// Both sprites come out 2 units wide but differ in height, density and pivot. Cake is 200x100
// pixels at 100 a unit, so 2x1 units about its centre, the pivot used when none is given. Corner
// is 100x100 pixels at 50 a unit, so 2x2 units reaching right and up from its pivot.
class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = tw.resources();
    // The position in this list is the layer's rank: Default is index 0 and drawn first, Front
    // last. The scene texts below rely on this order.
    r.mutableSettings().sortingLayers = {"Default", "Table", "Front"};
    r.AddSprite({.name = "Cake", .sizePixels = {200, 100}, .pixelsPerUnit = 100});
    r.AddSprite({.name = "Corner", .sizePixels = {100, 100}, .pixelsPerUnit = 50, .pivot = {0, 0}});
  }
  // Asks the world for the order afresh on each call, so a test can change objects between calls
  // and compare the results.
  std::vector<std::string> DrawOrderNames() {
    std::vector<std::string> names;
    for (auto* r : tw->renderers().DrawOrder()) names.push_back(r->gameObject().name());
    return names;
  }
  testing_support::TestWorld tw;
};

// Layer outranks order, order outranks depth, and full ties keep the order of the scene text. The
// text lists the objects in nearly the reverse of the expected result, so reading order alone
// cannot pass.
TEST_F(Render, DrawOrderIsLayerThenOrderThenFartherFirstAndSkipsWhatIsNotDrawn) {
  tw.LoadSceneText("S", R"({"objects": [
    {"id": "front", "name": "front", "components": [
      {"type": "SpriteRenderer", "sprite": "Cake", "sortingLayer": "Front"}]},
    {"id": "o2", "name": "order2", "components": [
      {"type": "SpriteRenderer", "sprite": "Cake", "sortingLayer": "Table", "order": 2}]},
    {"id": "near", "name": "near", "position": [0, 0, -1], "components": [
      {"type": "SpriteRenderer", "sprite": "Cake", "sortingLayer": "Table", "order": 1}]},
    {"id": "far", "name": "far", "position": [0, 0, 3], "components": [
      {"type": "SpriteRenderer", "sprite": "Cake", "sortingLayer": "Table", "order": 1}]},
    {"id": "tieA", "name": "tieA", "components": [{"type": "SpriteRenderer", "sprite": "Cake"}]},
    {"id": "tieB", "name": "tieB", "components": [{"type": "SpriteRenderer", "sprite": "Cake"}]},
    {"id": "off", "name": "off", "components": [
      {"type": "SpriteRenderer", "sprite": "Cake", "enabled": false}]},
    {"id": "hidden", "name": "hidden", "active": false, "components": [
      {"type": "SpriteRenderer", "sprite": "Cake"}]},
    {"id": "blank", "name": "blank", "components": [{"type": "SpriteRenderer"}]},
    {"id": "puff", "name": "puff", "components": [
      {"type": "ParticleSystem", "sortingLayer": "Table", "order": 2, "burstCount": 3}]}
  ]})");
  // far (z 3) comes before near (z -1), as the larger z is farther away and must be painted over.
  // The disabled renderer, the inactive object and the one without a sprite are left out, and so
  // is the particle system, which only DrawList returns.
  EXPECT_EQ(DrawOrderNames(),
            (std::vector<std::string>{"tieA", "tieB", "far", "near", "order2", "front"}));

  // The backend's list has the particle system among the sprites; on a tie in layer, order
  // and depth the renderer attached first is drawn first.
  std::vector<engine::Renderer*> list;
  // puff shares layer Table, order 2 and z 0 with order2, so only its later place in the scene
  // puts it second.
  tw->renderers().DrawList(list);
  std::vector<std::string> names;
  for (auto* r : list) names.push_back(r->gameObject().name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"tieA", "tieB", "far", "near", "order2", "puff", "front"}));

  // Changes show in the next order asked for.
  tw.Object("tieA").GetComponent<SpriteRenderer>()->sortingOrder = 5;
  tw.Object("front").SetActive(false);
  EXPECT_EQ(DrawOrderNames(), (std::vector<std::string>{"tieB", "tieA", "far", "near", "order2"}));
  // There is no Step between the call and the check: a destroyed object must leave the draw order
  // at once.
  tw->Destroy(tw.Object("near"));
  EXPECT_EQ(DrawOrderNames(), (std::vector<std::string>{"tieB", "tieA", "far", "order2"}));
}

// A bounds Rect gives the lower left corner and the size, axis-aligned in world units, after the
// pivot, rotation and every parent's scale are applied.
TEST_F(Render, WorldBoundsFollowPivotPositionAndScaleThroughParents) {
  struct Case {
    const char* name;
    Rect expected;
  };
  tw.LoadSceneText("S", R"({"objects": [
    {"id": "a", "name": "centred", "position": [1, 2, 0], "components": [
      {"type": "SpriteRenderer", "sprite": "Cake"}]},
    {"id": "b", "name": "corner", "position": [1, 1, 0], "components": [
      {"type": "SpriteRenderer", "sprite": "Corner"}]},
    {"id": "p", "name": "parent", "position": [10, 0, 0], "scale": [2, 3, 1]},
    {"id": "c", "name": "child", "parent": "p", "position": [1, 0, 0], "scale": [0.5, 1, 1],
     "components": [{"type": "SpriteRenderer", "sprite": "Cake"}]},
    {"id": "m", "name": "mirrored", "scale": [-1, 1, 1], "components": [
      {"type": "SpriteRenderer", "sprite": "Corner", "flipX": true}]},
    {"id": "t", "name": "turned", "rotation": [0, 0, 90], "components": [
      {"type": "SpriteRenderer", "sprite": "Cake"}]},
    {"id": "n", "name": "none", "position": [4, 5, 0], "components": [{"type": "SpriteRenderer"}]}
  ]})");
  // For "centred", 2x1 units about (1, 2) start at x = 1 - 1 = 0 and y = 2 - 0.5 = 1.5. For
  // "mirrored", the scale of -1 turns the span 0..2 into -2..0, and flipX does not move it back. A
  // turn of 90 degrees swaps width and height, and no sprite leaves an empty rectangle at the
  // object's position.
  const Case cases[] = {
      {"centred", {0, 1.5f, 2, 1}},
      {"corner", {1, 1, 2, 2}},      // pivot bottom-left, 50 pixels a unit
      {"child", {11, -1.5f, 2, 3}},  // lossy scale (1, 3) at world (12, 0)
      {"mirrored", {-2, 0, 2, 2}},   // a negative scale mirrors about the pivot
      {"turned", {-0.5f, -1, 1, 2}},
      {"none", {4, 5, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The values pass through float rotation and scaling, hence the small tolerance in place of
    // exact equality.
    const Rect b = tw.Object(c.name).GetComponent<SpriteRenderer>()->worldBounds();
    EXPECT_NEAR(b.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(b.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(b.width, c.expected.width, 1e-5f);
    EXPECT_NEAR(b.height, c.expected.height, 1e-5f);
  }
}

// A layer name missing from the settings does not stop the scene from loading; it is reported only
// when the component's setup is checked.
TEST_F(Render, SceneChecksNameAnUndeclaredSortingLayer) {
  tw.LoadSceneText("S", R"({"objects": [
    {"id": "a", "name": "a", "components": [
      {"type": "SpriteRenderer", "sprite": "Cake", "sortingLayer": "Tabel"}]}]})");
  std::vector<std::string> problems;
  // CheckSetup appends its findings to the caller's list, so the list has to start empty for the
  // exact comparison.
  tw.Object("a").GetComponent<SpriteRenderer>()->CheckSetup(problems);
  EXPECT_EQ(problems, std::vector<std::string>{
                          "sorting layer \"Tabel\" is not declared in the project settings"});
  // It still draws, on the first layer.
  EXPECT_EQ(tw.Object("a").GetComponent<SpriteRenderer>()->sortingLayerIndex(), 0);
}

}  // namespace
