// Pointer routing: the UI takes presses first, then the collider nearest the camera, which
// is dragged every frame while held and released wherever the finger lifts.
#include "platform/engine/pointer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/screen_point.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "tests/support/harness.h"

namespace {

using engine::Vector2;
using Events = std::vector<std::string>;

class PointerLog : public engine::Component {
 public:
  Events events;
  int clicks = 0;
  void OnMouseDown() override { events.push_back("down"); }
  void OnMouseDrag() override { events.push_back("drag"); }
  void OnMouseUp() override { events.push_back("up"); }
  void Clicked() { ++clicks; }
};

// Screen points pass through the camera's float arithmetic: compare to a thousandth of a pixel.
void ExpectPoint(std::optional<Vector2> actual, Vector2 expected) {
  ASSERT_TRUE(actual.has_value());
  EXPECT_NEAR(actual->x, expected.x, 1e-3f);
  EXPECT_NEAR(actual->y, expected.y, 1e-3f);
}

void RegisterTypes(engine::Registry& r) {
  r.Add<PointerLog>("PointerLog").Op("Clicked", &PointerLog::Clicked);
}

// The camera shows 10 world units over 720 pixels: 72 pixels a unit, world (0, 0) at the
// centre of the 1280 x 720 screen. The button sits 300 pixels right of the centre, over
// "covered".
constexpr const char* kScene = R"({"objects": [
  {"id": "cam", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"id": "back", "components": [{"type": "BoxCollider", "size": [4, 4, 0]}, {"type": "PointerLog"}]},
  {"id": "front", "position": [0, 0, -1],
   "components": [{"type": "BoxCollider", "size": [2, 2, 0]}, {"type": "PointerLog"}]},
  {"id": "side", "position": [-5, 0, 0],
   "components": [{"type": "BoxCollider", "size": [2, 2, 0], "isTrigger": true},
                  {"type": "PointerLog"}]},
  {"id": "covered", "position": [4.1666667, 0, 0],
   "components": [{"type": "BoxCollider", "size": [2, 2, 0]}, {"type": "PointerLog"}]},
  {"id": "canvas", "components": [{"type": "Canvas"}]},
  {"id": "button", "parent": "canvas",
   "components": [{"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [100, 100]},
                  {"type": "Image"},
                  {"type": "Button", "onClick": [{"target": {"ref": "clicks", "type": "PointerLog"},
                                                  "op": "Clicked"}]}]},
  {"id": "clicks", "components": [{"type": "PointerLog"}]}
]})";

class Pointer : public ::testing::Test {
 protected:
  void SetUp() override { tw.LoadSceneText("Pointer", kScene); }
  PointerLog& Log(const char* name) { return *tw.Object(name).GetComponent<PointerLog>(); }
  void PressAndRelease(Vector2 down, Vector2 up) {
    tw.FingerDown(down);
    tw.Step();
    tw.FingerDown(up);
    tw.Step();
    tw.FingerUp();
    tw.Step();
  }
  testing_support::TestWorld tw{{.registerTypes = RegisterTypes}};
};

TEST_F(Pointer, TheUiTakesThePressBeforeTheColliderBehindIt) {
  const Vector2 onButton{940, 360}, offButton{940, 500};
  EXPECT_EQ(tw.ScreenPointOf("button"), onButton);
  auto& button = *tw.Object("button").GetComponent<engine::Button>();
  auto& image = *tw.Object("button").GetComponent<engine::Image>();

  tw.Tap("button");
  EXPECT_EQ(Log("clicks").clicks, 1);
  EXPECT_EQ(Log("covered").events, Events{});

  // Lifting off the button, or sliding onto it, is no click.
  PressAndRelease(onButton, offButton);
  PressAndRelease(offButton, onButton);
  EXPECT_EQ(Log("clicks").clicks, 1);

  // A button that is not interactable does nothing, and still blocks what is behind it.
  button.interactable = false;
  tw.Tap("button");
  EXPECT_EQ(Log("clicks").clicks, 1);
  EXPECT_EQ(Log("covered").events, Events{});

  // Turned off while pressed: the release does not click.
  button.interactable = true;
  tw.FingerDown(onButton);
  tw.Step();
  EXPECT_TRUE(tw->pointer().pressing());
  EXPECT_EQ(tw->pointer().pressedButton(), &button);
  button.interactable = false;
  tw.FingerUp();
  tw.Step();
  EXPECT_EQ(Log("clicks").clicks, 1);
  EXPECT_FALSE(tw->pointer().pressing());

  // A graphic that takes no presses lets them through to the collider.
  image.raycastTarget = false;
  tw.Tap("button");
  EXPECT_EQ(Log("covered").events, (Events{"down", "up"}));

  // Without a main camera only the UI answers.
  image.raycastTarget = true;
  button.interactable = true;
  tw.Object("cam").SetTag("Untagged");
  tw.Tap("button");
  PressAndRelease({640, 360}, {640, 360});
  EXPECT_EQ(Log("clicks").clicks, 2);
  EXPECT_EQ(Log("front").events, Events{});
}

TEST_F(Pointer, NearestColliderThenHighestSortingOrderTakesThePress) {
  tw.resources().mutableSettings().sortingLayers = {"Default", "layer1"};
  auto& front = tw.Object("front");
  auto& back = tw.Object("back");
  auto& frontSprite = front.AddComponent<engine::SpriteRenderer>();
  auto& backSprite = back.AddComponent<engine::SpriteRenderer>();
  struct Case {
    float frontZ;
    const char* frontLayer;
    int frontOrder;
    const char* backLayer;
    int backOrder;
    const char* winner;
  };
  const std::vector<Case> cases = {
      {-1, "Default", 0, "Default", 0, "front"},   // nearer the camera
      {-1, "Default", 0, "Default", 50, "front"},  // depth before sorting order
      {0, "Default", 0, "Default", 5, "back"},     // same depth: higher order
      {0, "Default", 9, "layer1", -5, "back"},     // sorting layer before order
      {0, "Default", 9, "Default", 8, "front"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("front z ") + std::to_string(c.frontZ) + " order " +
                 std::to_string(c.frontOrder) + " back order " + std::to_string(c.backOrder));
    front.transform().localPosition.z = c.frontZ;
    frontSprite.sortingLayerName = c.frontLayer;
    frontSprite.sortingOrder = c.frontOrder;
    backSprite.sortingLayerName = c.backLayer;
    backSprite.sortingOrder = c.backOrder;
    Log("front").events.clear();
    Log("back").events.clear();
    tw.FingerDown({640, 360});
    tw.Step();
    EXPECT_EQ(tw->pointer().pressedObject()->name(), c.winner);
    tw.FingerUp();
    tw.Step();
    const std::string loser = std::string(c.winner) == "front" ? "back" : "front";
    EXPECT_EQ(Log(c.winner).events, (Events{"down", "up"}));
    EXPECT_EQ(Log(loser.c_str()).events, Events{});
  }
}

TEST_F(Pointer, DragEveryHeldFrameAndReleaseWhereverTheFingerLifts) {
  const Vector2 side = tw.ScreenPointOf("side");
  ExpectPoint(side, {280, 360});
  tw.FingerDown(side);
  tw.Step();
  EXPECT_EQ(Log("side").events, Events{"down"});               // no drag in the press frame
  tw.Step(3);                                                  // held still
  for (Vector2 p : {Vector2{640, 360}, Vector2{1200, 100}}) {  // across others, then off all
    tw.FingerDown(p);
    tw.Step();
  }
  tw.FingerUp();
  tw.Step();
  tw.Step(2);
  EXPECT_EQ(Log("side").events, (Events{"down", "drag", "drag", "drag", "drag", "drag", "up"}));
  EXPECT_EQ(Log("front").events, Events{});
  EXPECT_EQ(Log("back").events, Events{});
}

TEST_F(Pointer, AnObjectDestroyedOrDeactivatedWhileHeldGetsNothingMore) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    auto& side = tw.Object("side");
    auto* log = side.GetComponent<PointerLog>();
    log->events.clear();
    tw.FingerDown(tw.ScreenPointOf("side"));
    tw.Step();
    if (destroy) {
      tw->Destroy(side);
    } else {
      side.SetActive(false);
      tw.Step();
      side.SetActive(true);
    }
    tw.Step(2);
    EXPECT_TRUE(tw->pointer().pressing());
    EXPECT_EQ(tw->pointer().pressedObject(), nullptr);
    tw.FingerUp();
    tw.Step();
    EXPECT_FALSE(tw->pointer().pressing());
    if (!destroy) {
      EXPECT_EQ(log->events, Events{"down"});
    }
  }
}

TEST_F(Pointer, ScreenPointsOfUiElementsAndColliders) {
  ExpectPoint(backend::ScreenPointOf(tw.world(), tw.Object("button")), {940, 360});
  ExpectPoint(backend::ScreenPointOf(tw.world(), tw.Object("front")), {640, 360});
  // A collider's centre offset and the object's scale count.
  auto& side = tw.Object("side");
  side.transform().localScale = {2, 2, 1};
  side.GetComponent<engine::BoxCollider>()->center = {0.5f, -1, 0};
  ExpectPoint(backend::ScreenPointOf(tw.world(), side), {280 + 72, 360 - 144});
  // Nothing to aim at: no rectangle, collider or sprite, or no camera to see it through.
  EXPECT_EQ(backend::ScreenPointOf(tw.world(), tw.Object("clicks")), std::nullopt);
  tw.Object("cam").SetTag("Untagged");
  EXPECT_EQ(backend::ScreenPointOf(tw.world(), side), std::nullopt);
  ExpectPoint(backend::ScreenPointOf(tw.world(), tw.Object("button")), {940, 360});
}

}  // namespace
