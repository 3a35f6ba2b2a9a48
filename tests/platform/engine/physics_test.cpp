// Physics: trigger contacts per fixed step and 2D queries with layer masks.
#include "platform/engine/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using engine::Vector2;
using Names = std::vector<std::string>;

// Notes the name of every object whose collider entered this object's.
class TriggerLog : public engine::Component {
 public:
  Names entered;
  void OnTriggerEnter(engine::Collider& other) override {
    entered.push_back(other.gameObject().name());
  }
};

// Destroys whatever enters it.
class Eater : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override { world().Destroy(other.gameObject()); }
};

void RegisterTypes(engine::Registry& r) {
  r.Add<TriggerLog>("TriggerLog");
  r.Add<Eater>("Eater");
}

// The bowl is a trigger two units wide (a unit box scaled by 2); the spoon overlaps it from
// the start; the cake and the plate are solid boxes that start away from it.
constexpr const char* kTriggerScene = R"({"objects": [
  {"id": "bowl", "scale": [2, 2, 1],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 0]},
                  {"type": "TriggerLog"}]},
  {"id": "spoon", "position": [0, 0, 5],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]}, {"type": "TriggerLog"}]},
  {"id": "cake", "position": [5, 0, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]}, {"type": "TriggerLog"}]},
  {"id": "plate", "position": [5, 0, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0], "enabled": false},
                  {"type": "TriggerLog"}]}
]})";

class Triggers : public ::testing::Test {
 protected:
  void SetUp() override { tw.LoadSceneText("Triggers", kTriggerScene); }
  Names& Entered(const char* name) { return tw.Object(name).GetComponent<TriggerLog>()->entered; }
  void MoveTo(const char* name, float x) {
    tw.Object(name).transform().localPosition.x = x;
    tw.Step(3);  // at least one fixed step
  }
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
};

TEST_F(Triggers, EnteringAgainAfterLeavingIsANewContactStayingIsNot) {
  tw.Step(3);
  // Overlapping at load is a contact in the first step; depth is ignored. Two solid boxes
  // (cake and plate overlap each other) make none, nor does a disabled collider.
  EXPECT_EQ(Entered("bowl"), Names{"spoon"});
  EXPECT_EQ(Entered("spoon"), Names{"bowl"});
  EXPECT_EQ(Entered("cake"), Names{});
  EXPECT_EQ(Entered("plate"), Names{});

  MoveTo("cake", 1.4f);  // its left edge at 0.9, inside the bowl's right edge at 1
  MoveTo("cake", 1.2f);  // moving inside is staying
  tw.Step(10);
  EXPECT_EQ(Entered("cake"), Names{"bowl"});
  MoveTo("cake", 1.6f);  // just out
  MoveTo("cake", 0);
  EXPECT_EQ(Entered("cake"), (Names{"bowl", "bowl"}));
  EXPECT_EQ(Entered("bowl"), (Names{"spoon", "cake", "cake"}));
  EXPECT_EQ(Entered("spoon"), Names{"bowl"});  // the bowl sees both; the solid ones not each other
}

TEST_F(Triggers, DisablingDeactivatingOrDestroyingLeavesTheContact) {
  tw.Step(3);
  Entered("bowl").clear();
  auto& spoon = tw.Object("spoon");
  auto& spoonCollider = *spoon.GetComponent<engine::BoxCollider>();
  // Off and on again between two steps, still overlapping: the contact begins again.
  spoonCollider.SetEnabled(false);
  spoonCollider.SetEnabled(true);
  tw.Step(3);
  spoon.SetActive(false);
  spoon.SetActive(true);
  tw.Step(3);
  EXPECT_EQ(Entered("bowl"), (Names{"spoon", "spoon"}));

  // Enabled later: a new collider joining the bowl.
  MoveTo("plate", 0);
  tw.Object("plate").GetComponent<engine::BoxCollider>()->SetEnabled(true);
  tw.Step(3);
  EXPECT_EQ(Entered("plate"), Names{"bowl"});
  EXPECT_EQ(tw->physics().contactCount(), 2u);
  tw->Destroy(tw.Object("plate"));
  EXPECT_EQ(tw->physics().contactCount(), 1u);
}

TEST_F(Triggers, CallbacksThatDestroyWhatEntersAreSafe) {
  tw.Object("bowl").AddComponent<Eater>();
  tw.Object("bowl").AddComponent<TriggerLog>();  // runs after the eater
  tw.Step(3);
  // The first log heard the spoon before the eater ran; the later one never did, and the
  // destroyed spoon heard nothing of the bowl after the eater had it.
  EXPECT_EQ(Entered("bowl"), Names{"spoon"});
  EXPECT_EQ(tw.Object("bowl").GetComponents<TriggerLog>()[1]->entered, Names{});
  EXPECT_EQ(tw->Find("spoon"), nullptr);
  MoveTo("cake", 0);
  EXPECT_EQ(tw->Find("cake"), nullptr);
  EXPECT_EQ(tw->physics().contactCount(), 0u);
}

constexpr const char* kQueryScene = R"({"objects": [
  {"id": "box", "components": [{"type": "BoxCollider2D", "size": [2, 2]}]},
  {"id": "circle", "layer": 8, "position": [0, 0, -1],
   "components": [{"type": "CircleCollider2D", "offset": [0.25, 0], "radius": 0.5}]},
  {"id": "far", "layer": 8, "position": [10, 0, 0],
   "components": [{"type": "BoxCollider2D"}]},
  {"id": "off", "components": [{"type": "BoxCollider2D", "enabled": false}]},
  {"id": "solid", "components": [{"type": "BoxCollider", "size": [2, 2, 0]}]},
  {"id": "strange", "layer": 40, "components": [{"type": "BoxCollider2D"}]}
]})";

TEST(Queries, PointsAndAreasByLayerNearestFirst) {
  testing_support::TestWorld tw;
  tw.LoadSceneText("Queries", kQueryScene);
  // The circle has radius 1 and centre (0.5, 0) in the world: scaled by 2 with its offset.
  tw.Object("circle").transform().localScale = {2, 2, 1};
  auto& physics = tw->physics();
  auto names = [](const std::vector<engine::Collider2D*>& hits) {
    Names out;
    for (auto* c : hits) out.push_back(c->gameObject().name());
    return out;
  };
  struct PointCase {
    Vector2 point;
    int mask;
    Names expected;
  };
  const std::vector<PointCase> points = {
      {{0, 0}, ~0, {"circle", "box"}},  // nearest the camera first
      {{0, 0}, 1 << 0, {"box"}},        {{0, 0}, 1 << 8, {"circle"}}, {{0, 0}, 1 << 3, {}},
      {{-0.9f, 0.9f}, ~0, {"box"}},      // in the box's corner, outside the circle
      {{1.4f, 0}, ~0, {"circle"}},       // in the circle, past the box's edge
      {{1.4f, 0.9f}, ~0, {}},            // in the circle's bounds only
      {{10.5f, 0.5f}, 1 << 8, {"far"}},  // on the edge counts
  };
  for (const auto& c : points) {
    SCOPED_TRACE("point " + std::to_string(c.point.x) + "," + std::to_string(c.point.y) + " mask " +
                 std::to_string(c.mask));
    EXPECT_EQ(names(physics.OverlapPointAll(c.point, c.mask)), c.expected);
    auto* first = physics.OverlapPoint(c.point, c.mask);
    EXPECT_EQ(first ? first->gameObject().name() : "", c.expected.empty() ? "" : c.expected[0]);
  }
  struct AreaCase {
    Vector2 a, b;
    int mask;
    Names expected;
  };
  const std::vector<AreaCase> areas = {
      {{9, -1}, {11, 1}, 1 << 8, {"far"}},
      {{9, -1}, {11, 1}, 1 << 0, {}},
      {{3, 0.5f}, {1.2f, -0.5f}, ~0, {"circle"}},  // corners in any order
      {{1.2f, 0.8f}, {3, 3}, ~0, {}},              // near the circle's bounds, not the circle
      {{-5, -5}, {15, 5}, ~0, {"circle", "box", "far"}},
  };
  for (const auto& c : areas) {
    SCOPED_TRACE("area from " + std::to_string(c.a.x) + "," + std::to_string(c.a.y));
    EXPECT_EQ(names(physics.OverlapAreaAll(c.a, c.b, c.mask)), c.expected);
    auto* first = physics.OverlapArea(c.a, c.b, c.mask);
    EXPECT_EQ(first ? first->gameObject().name() : "", c.expected.empty() ? "" : c.expected[0]);
  }
}

}  // namespace
