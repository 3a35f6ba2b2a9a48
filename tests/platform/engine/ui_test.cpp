// UI: canvas scaling, anchored layout, hit testing order, buttons and scene fields.
#include "platform/engine/ui.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/physics.h"
#include "tests/support/harness.h"

namespace {

using engine::Rect;
using engine::Vector2;

// Compares field by field, so a failure names the coordinate that is off. The tolerance is a
// thousandth of a pixel because one of the canvas scales is an irrational number and floats can't
// hold the products exactly.
void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// A corner badge, a panel stretched to the screen less a margin, a scaled child anchored to
// the panel's bottom-left, and an element under a plain (rect-less) holder in the panel.
constexpr const char* kLayoutScene = R"({"objects": [
  {"id": "canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720],
                                   "matchWidthOrHeight": 0}]},
  {"id": "corner", "parent": "canvas",
   "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                   "pivot": [1, 1], "anchoredPosition": [-10, -20], "sizeDelta": [100, 50]}]},
  {"id": "panel", "parent": "canvas",
   "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                   "sizeDelta": [-40, -40]}]},
  {"id": "child", "parent": "panel", "scale": [2, 2, 1],
   "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                   "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [50, 50]}]},
  {"id": "holder", "parent": "panel"},
  {"id": "inner", "parent": "holder",
   "components": [{"type": "RectTransform", "sizeDelta": [10, 10]}]}
]})";

// One loaded scene serves all cases: the loop changes the screen size and the match value, then
// reads rectangles at once, with no step in between. Layout therefore has to follow the current
// values rather than a result cached at load time.
TEST(UiLayout, CanvasScaleAndAnchoredLayoutFollowTheScreen) {
  testing_support::TestWorld tw;
  tw.LoadSceneText("Layout", kLayoutScene);
  auto& canvas = *tw.Object("canvas").GetComponent<engine::Canvas>();
  struct Case {
    Vector2 screen;
    float match;
    float scale;
    Rect corner, panel, child, inner;
  };
  // Rectangles are in screen pixels, with y growing upwards and x, y at the lower left corner. In
  // the first case the corner badge has x = 1280 - 10 - 100 = 1170 and y = 720 - 20 - 50 = 650.
  // The child starts at the panel's 20 plus its own 10, and its scale of 2 turns 50 into 100
  // without moving that corner, since its pivot is there. The inner element is centred on the
  // panel: 640 - 5 = 635.
  const std::vector<Case> cases = {
      {{1280, 720},
       0,
       1,
       {1170, 650, 100, 50},
       {20, 20, 1240, 680},
       {30, 30, 100, 100},
       {635, 355, 10, 10}},
      // Twice the width, matched on width: everything doubles.
      {{2560, 1440},
       0,
       2,
       {2340, 1300, 200, 100},
       {40, 40, 2480, 1360},
       {60, 60, 200, 200},
       {1270, 710, 20, 20}},
      // Wider screen matched on height: the scale stays 1, stretched parts widen.
      {{1920, 720},
       1,
       1,
       {1810, 650, 100, 50},
       {20, 20, 1880, 680},
       {30, 30, 100, 100},
       {955, 355, 10, 10}},
      // Between the two: the geometric mean of 1.5 and 1.
      {{1920, 720},
       0.5f,
       1.2247449f,
       {1920 - 110 * 1.2247449f, 720 - 70 * 1.2247449f, 122.47449f, 61.237245f},
       {24.494898f, 24.494898f, 1920 - 48.989796f, 720 - 48.989796f},
       {36.742346f, 36.742346f, 122.47449f, 122.47449f},
       {960 - 6.1237245f, 360 - 6.1237245f, 12.247449f, 12.247449f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) + " match " +
                 std::to_string(c.match));
    tw.backend().SetScreenSize(c.screen);
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f);
    // Dereferences the component unchecked, so it suits only objects that have a RectTransform.
    // The holder and the canvas have none and are asked for through ScreenRectOf below.
    auto rectOf = [&](const char* name) {
      return tw.Object(name).GetComponent<engine::RectTransform>()->screenRect();
    };
    ExpectRect(rectOf("corner"), c.corner);
    ExpectRect(rectOf("panel"), c.panel);
    ExpectRect(rectOf("child"), c.child);
    ExpectRect(rectOf("inner"), c.inner);
    // An object without a RectTransform takes the rectangle of its parent, which is why the inner
    // element is laid out against the panel.
    ExpectRect(tw->ui().ScreenRectOf(tw.Object("holder")), c.panel);
    // The canvas itself covers the whole screen in pixels, whatever its scale factor is.
    ExpectRect(tw->ui().ScreenRectOf(tw.Object("canvas")), {0, 0, c.screen.x, c.screen.y});
  }
}

// The local position is added to the anchored position and does not replace it. Both are in canvas
// units, so both are multiplied by the canvas scale.
TEST(UiLayout, TheLocalPositionMovesTheElementFromWhereItsAnchorsPutIt) {
  testing_support::TestWorld tw;
  tw.LoadSceneText("Layout", R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}]},
    {"id": "corner", "parent": "canvas", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
       "anchoredPosition": [-100, 100], "sizeDelta": [150, 150]}, {"type": "Image"}]},
    {"id": "badge", "parent": "corner", "components": [
      {"type": "RectTransform", "sizeDelta": [20, 20]}, {"type": "Image"}]}
  ]})");
  auto& corner = tw.Object("corner");
  // With no pivot given, the box is centred on its anchored point: x = 1280 - 100 - 75 = 1105 and
  // y = 100 - 75 = 25.
  ExpectRect(corner.GetComponent<engine::RectTransform>()->screenRect(), {1105, 25, 150, 150});

  // Canvas units, scaled with the canvas; children move along; hits follow the drawing.
  tw.backend().SetScreenSize({2560, 1440});
  // The distance from the right edge to the box's left side becomes 100 + 602 + 75 = 777 units,
  // and its bottom is at 100 + 30 - 75 = 55. The screen is now twice the reference size, so each
  // is doubled. The z of 5 must not affect the rectangle.
  corner.transform().localPosition = {-602, 30, 5};
  ExpectRect(corner.GetComponent<engine::RectTransform>()->screenRect(),
             {2560 - 2 * 777, 2 * 55, 300, 300});
  ExpectRect(tw.Object("badge").GetComponent<engine::RectTransform>()->screenRect(),
             {2560 - 2 * 712, 2 * 120, 40, 40});
  // This point is the centre of the badge, 702 units from the right and 130 up. The box contains
  // it too, so the hit also shows that a child wins over its parent.
  const engine::Graphic* hit = tw->ui().HitTest({2560 - 2 * 702, 2 * 130});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(&hit->gameObject(), &tw.Object("badge"));
  // The centre of the box before it moved. It now spans x from 1006 to 1306, so nothing is left
  // here at x = 2360.
  EXPECT_EQ(tw->ui().HitTest({2560 - 2 * 100, 2 * 100}), nullptr);
}

// Two canvases; the one listed first sorts above. In the lower one: a full-screen
// background, a left box with a later sibling over its top half, a hidden and a disabled
// image, a see-through text and an empty fill.
constexpr const char* kHitScene = R"({"objects": [
  {"id": "top", "components": [{"type": "Canvas", "sortingOrder": 5}]},
  {"id": "popup", "parent": "top",
   "components": [{"type": "RectTransform", "anchoredPosition": [400, 0], "sizeDelta": [100, 100]},
                  {"type": "Image"}]},
  {"id": "base", "components": [{"type": "Canvas"}]},
  {"id": "background", "parent": "base",
   "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                   "sizeDelta": [0, 0]}, {"type": "Image"}]},
  {"id": "left", "parent": "base",
   "components": [{"type": "RectTransform", "anchoredPosition": [-400, 0],
                   "sizeDelta": [200, 200]}, {"type": "Image"}]},
  {"id": "leftTop", "parent": "base",
   "components": [{"type": "RectTransform", "anchoredPosition": [-400, 50],
                   "sizeDelta": [200, 100]}, {"type": "Image"}]},
  {"id": "hidden", "parent": "base", "active": false,
   "components": [{"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [100, 100]},
                  {"type": "Image"}]},
  {"id": "disabled", "parent": "base",
   "components": [{"type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [100, 100]},
                  {"type": "Image", "enabled": false}]},
  {"id": "label", "parent": "base",
   "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Text"}]},
  {"id": "fill", "parent": "base",
   "components": [{"type": "RectTransform", "anchoredPosition": [200, 0], "sizeDelta": [100, 100]},
                  {"type": "Image", "filled": true, "fillAmount": 0, "fillMethod": "radial360"}]},
  {"id": "backgroundLater", "parent": "base", "active": false,
   "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                   "sizeDelta": [0, 0]}, {"type": "Image"}]}
]})";

// The same scene is probed first as loaded, then after objects are switched on and off. No step
// runs after a switch, so hit testing has to see the new active state at once.
TEST(UiHitTest, TopmostRaycastTargetOnTheHighestCanvas) {
  testing_support::TestWorld tw;
  tw.LoadSceneText("Hits", kHitScene);
  // Turns the hit into a name, and a miss into text as well, so an unexpected miss shows up as a
  // failed comparison instead of a null dereference.
  auto hit = [&](Vector2 p) -> std::string {
    auto* g = tw->ui().HitTest(p);
    return g ? g->gameObject().name() : "";
  };
  struct Case {
    Vector2 point;
    const char* expected;
  };
  // Points are in pixels on a 1280 by 720 screen with its centre at 640, 360. The popup is offset
  // by 400, hence 1040. The left box spans y from 260 to 460 and its later sibling from 360 to
  // 460, so y = 300 is inside the first only and y = 420 is inside both.
  const std::vector<Case> cases = {
      {{1040, 360}, "popup"},      // the higher canvas, though listed first
      {{240, 300}, "left"},        // lower half of the left box
      {{240, 420}, "leftTop"},     // the later sibling is drawn over it
      {{640, 560}, "background"},  // the hidden one is skipped
      {{640, 160}, "background"},  // so is the disabled one
      {{640, 360}, "background"},  // the text takes no presses
      {{840, 360}, "fill"},        // an empty fill still counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(hit(c.point), c.expected);
  }
  // A later sibling covering everything wins in its canvas, not over the higher canvas.
  tw.Object("base").FindChild("backgroundLater")->SetActive(true);
  EXPECT_EQ(hit({240, 300}), "backgroundLater");
  EXPECT_EQ(hit({1040, 360}), "popup");
  // An inactive canvas takes nothing.
  tw.Object("top").SetActive(false);
  // With the upper canvas gone, the same point falls through to the lower one, where the late
  // background covers everything.
  EXPECT_EQ(hit({1040, 360}), "backgroundLater");

  std::vector<engine::DrawnGraphic> drawn;
  tw->ui().DrawOrder(drawn);
  // Stops the test here if the list is empty, because front() and back() on an empty vector are
  // undefined.
  ASSERT_FALSE(drawn.empty());
  // The list runs from back to front: what is drawn first comes first, and what covers the rest
  // comes last. The popup is absent from the end because its canvas is inactive by now.
  EXPECT_EQ(drawn.front().graphic->gameObject().name(), "background");
  EXPECT_EQ(drawn.back().graphic->gameObject().name(), "backgroundLater");
}

// Receives the button calls of the scene below and keeps the words in order of arrival, so the
// test can check the sequence as well as the count.
class Clicker : public engine::Component {
 public:
  std::vector<std::string> heard;
  void Say(std::string word) { heard.push_back(std::move(word)); }
};

// Covers the ways up from a graphic to a button: its own, a parent's past a disabled one, a parent
// that is not interactable, and none. The icon's colour ends in hex 80, which is 128, so its alpha
// is expected as 128 / 255. The caption turns on raycastTarget, which a plain text leaves off.
constexpr const char* kButtonScene = R"({"objects": [
  {"id": "canvas", "components": [{"type": "Canvas"}]},
  {"id": "ok", "parent": "canvas",
   "components": [{"type": "RectTransform"}, {"type": "Image"},
                  {"type": "Button", "onClick": [
                    {"target": {"ref": "ears", "type": "Clicker"}, "op": "Say", "arg": "one"},
                    {"target": {"ref": "ears", "type": "Clicker"}, "op": "Say", "arg": "two"}]}]},
  {"id": "icon", "parent": "ok",
   "components": [{"type": "RectTransform"}, {"type": "Image", "color": "#ff000080"},
                  {"type": "Button", "enabled": false}]},
  {"id": "locked", "parent": "canvas",
   "components": [{"type": "RectTransform"}, {"type": "Button", "interactable": false}]},
  {"id": "lockIcon", "parent": "locked", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
  {"id": "plain", "parent": "canvas", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
  {"id": "caption", "parent": "canvas",
   "components": [{"type": "RectTransform"},
                  {"type": "Text", "text": "Bake!", "fontSize": 40, "alignment": "left",
                   "raycastTarget": true}]},
  {"id": "ears", "components": [{"type": "Clicker"}]}
]})";

TEST(UiButtons, ButtonForFindsTheNearestEnabledButtonAndClicksRunInOrder) {
  // The type and its operation are registered while the world is set up, before the scene is
  // loaded, because the scene refers to both by name.
  testing_support::TestWorld tw{{.registerTypes = [](engine::Registry& r) {
    r.Add<Clicker>("Clicker").Op("Say", &Clicker::Say);
  }}};
  tw.LoadSceneText("Buttons", kButtonScene);
  auto& ui = tw->ui();
  auto image = [&](const char* name) -> engine::Graphic& {
    return *tw.Object(name).GetComponent<engine::Graphic>();
  };
  auto* ok = tw.Object("ok").GetComponent<engine::Button>();
  EXPECT_EQ(ui.ButtonFor(image("ok")), ok);
  EXPECT_EQ(ui.ButtonFor(image("icon")), ok);  // its own button is disabled
  // The parent's button is enabled but not interactable, and there is no other button further up,
  // so the result is null.
  EXPECT_EQ(ui.ButtonFor(image("lockIcon")), nullptr);
  EXPECT_EQ(ui.ButtonFor(image("plain")), nullptr);
  // With the parent's button off as well, the icon has two disabled buttons on its way up and
  // finds none. It is switched back on before the click below.
  ok->SetEnabled(false);
  EXPECT_EQ(ui.ButtonFor(image("icon")), nullptr);
  ok->SetEnabled(true);

  int listened = 0;
  // The lambda holds a reference to a local that is destroyed before the world, so the listener
  // must not run during teardown.
  ok->AddListener([&] { ++listened; });
  ok->Click();
  // A single click runs both scene calls in their listed order and before Click returns, as no
  // step happens in between.
  EXPECT_EQ(tw.Object("ears").GetComponent<Clicker>()->heard,
            (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(listened, 1);

  // Scene fields reach the components, enumerations by name.
  EXPECT_EQ(image("icon").color, (engine::Color{1, 0, 0, 128 / 255.0f}));
  auto* caption = tw.Object("caption").GetComponent<engine::Text>();
  EXPECT_EQ(caption->text, "Bake!");
  EXPECT_EQ(caption->fontSize, 40);
  EXPECT_EQ(caption->alignment, engine::Text::Align::Left);
  EXPECT_TRUE(caption->raycastTarget);
}

TEST(UiButtons, AnUnknownChoiceIsALoadErrorNamingTheField) {
  testing_support::TestWorld tw;
  tw->scenes().AddScene("Broken", nlohmann::json::parse(R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "cam", "components": [{"type": "Camera"}, {"type": "BoxCollider"}]},
    {"id": "bar", "parent": "canvas",
     "components": [{"type": "Image", "fillMethod": "diagonal"}]}]})"));
  // LoadScene accepts the request even for a broken scene. The error comes up during the following
  // step, so the log and the active scene are checked only after it.
  ASSERT_TRUE(tw->scenes().LoadScene("Broken"));
  tw.Step();
  EXPECT_NE(tw->scenes().activeScene().name, "Broken");
  EXPECT_TRUE(tw->log().Contains("component Image, field fillMethod: unknown choice \"diagonal\""));
  // The discarded objects' canvas, camera and collider left their services.
  EXPECT_TRUE(tw->ui().canvases().empty());
  EXPECT_TRUE(tw->cameras().all().empty());
  EXPECT_TRUE(tw->physics().colliders().empty());
  // There is nothing to compare here: running on shows that no service still works on the
  // discarded objects.
  tw.Step(3);
}

// A target without a type means the object itself, not one of its components. The first half
// drives that through clicks, the second checks that other operations and arguments are refused at
// load.
TEST(UiButtons, AClickShowsOrHidesAnObjectAndOnlyThatIsAnObjectsOperation) {
  testing_support::TestWorld tw;
  tw.LoadSceneText("Menu", R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "panel", "name": "Settings", "active": false, "parent": "canvas",
     "components": [{"type": "RectTransform"}]},
    {"id": "open", "name": "Open", "parent": "canvas", "components": [{"type": "RectTransform"},
      {"type": "Button", "onClick": [{"target": {"ref": "panel"}, "op": "SetActive", "arg": true}]}]},
    {"id": "close", "name": "Close", "parent": "panel", "components": [{"type": "RectTransform"},
      {"type": "Button", "onClick": [{"target": {"ref": "panel"}, "op": "SetActive", "arg": false}]}]}
  ]})");
  tw.Object("Open").GetComponent<engine::Button>()->Click();
  auto& panel = tw.Object("Settings");
  EXPECT_TRUE(panel.activeSelf());
  // This button sits inside the panel it hides, so the click deactivates its own parent while it
  // is running. The panel is only deactivated, not destroyed, so the reference taken above stays
  // valid.
  tw.Object("Close").GetComponent<engine::Button>()->Click();
  EXPECT_FALSE(panel.activeSelf());

  // Each entry is one onClick call and the text its load error must contain. The last two show
  // that a missing argument is refused, and that the number 1 does not pass for true.
  const struct {
    const char* call;
    const char* error;
  } bad[] = {
      {R"({"target": {"ref": "p"}, "op": "Destroy", "arg": true})", "no operation \"Destroy\" on an object"},
      {R"({"target": {"ref": "p"}, "op": "SetActive"})", "\"SetActive\" takes true or false"},
      {R"({"target": {"ref": "p"}, "op": "SetActive", "arg": 1})", "\"SetActive\" takes true or false"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.call);
    // The last two cases expect the same message, so without clearing, the third could pass on
    // what the second left in the log.
    tw->log().Clear();
    // Every round reuses the scene name, so adding a scene again has to replace the earlier one.
    // The closing text ends the onClick list and the button, then the components and the object,
    // then the object list and the scene.
    tw->scenes().AddScene("Broken", nlohmann::json::parse(
        std::string(R"({"objects": [{"id": "p"}, {"id": "b", "components": [{"type": "Button", "onClick": [)") +
        c.call + "]}]}]}"));
    ASSERT_TRUE(tw->scenes().LoadScene("Broken"));
    tw.Step();
    // A failed load leaves the previous scene active, so the menu is still there for the next
    // round.
    EXPECT_EQ(tw->scenes().activeScene().name, "Menu");
    EXPECT_TRUE(tw->log().Contains(c.error));
  }
}

}  // namespace
