// The visual helpers: the camera fitted to the screen ratio at the table's borders, pulses
// and wobbles that start once, scale tweens to and from, leaning, billboards, spinning,
// scrolling pictures, button groups and the single event system.
#include "game/scenes/visual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "tests/support/game_world.h"

namespace {

using engine::Vector3;
using testing_support::GameWorldOptions;
using testing_support::TestWorld;

// The orthographic size of 5 and the x of 0 are the untouched values: a test that finds them again
// knows the helper left the camera alone.
constexpr const char* kCamera =
    R"({"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "orthographicSize": 5}]})";

// Takes scene objects as JSON text separated by commas, with no comma at either end. The camera
// goes first and the joining comma is left out for an empty text, which would otherwise make the
// JSON invalid.
std::string SceneWith(const std::string& objects) {
  return std::string(R"({"objects": [)") + kCamera + (objects.empty() ? "" : ", ") + objects + "]}";
}

engine::Camera& CameraOf(TestWorld& tw) {
  return *tw.Object("Main Camera").GetComponent<engine::Camera>();
}

// ---- MultiRez ----

constexpr const char* kMultiRez = R"(
  {"id": "rez", "components": [{"type": "MultiRez", "notstreach": NOTSTREACH,
    "canvasObj1": {"ref": "canvas"}, "blackLayer": {"ref": "black"},
    "listofscrol": [{"ref": "a"}, {"ref": "b"}, {"ref": "c"}],
    "listofpos": [[1, 2], [3, 4]]}]},
  {"id": "canvas", "components": [{"type": "RectTransform"},
    {"type": "Canvas", "matchWidthOrHeight": 1}]},
  {"id": "black", "active": false},
  {"id": "a", "position": [9, 9, 5]}, {"id": "b", "position": [9, 9, 5]},
  {"id": "c", "position": [9, 9, 5]})";

// The screen size is set before the load, so the component already meets it when it starts. The
// placeholder is ten characters long and in capitals, so the search does not hit the lower-case
// key "notstreach" in front of it.
void LoadMultiRez(TestWorld& tw, engine::Vector2 screen, bool notstreach = false) {
  tw.backend().SetScreenSize(screen);
  std::string objects = kMultiRez;
  objects.replace(objects.find("NOTSTREACH"), 10, notstreach ? "true" : "false");
  tw.LoadSceneText("Scene2", SceneWith(objects));
}

TEST(MultiRez, OrthographicSizeFollowsTheRoundedRatioAcrossEveryBorder) {
  struct Case {
    float width, height;
    float size;
    bool cameraMoved;
  };
  // The ties are exact ratios half-way between hundredths: they go to the even hundredth,
  // which rounding in single precision or rounding half up would miss.
  const std::vector<Case> cases = {
      {720, 1280, 4.7f, true},    // portrait
      {1294, 1000, 4.7f, true},   // 1.29
      {1295, 1000, 4.7f, false},  // 1.295 goes up to 1.30
      {1305, 1000, 4.7f, false},  // 1.305 goes down to 1.30
      {1300, 1000, 4.7f, false}, {1440, 1080, 4.7f, false},
      {279, 200, 4.2f, false},  // 1.395 goes up to 1.40
      {1400, 1000, 4.2f, false}, {1500, 1000, 4.2f, false},
      {301, 200, 4.2f, false},  // 1.505 goes down to 1.50
      {1510, 1000, 4.0f, false}, {1600, 1000, 4.0f, false},
      {321, 200, 4.0f, false},  // 1.605 goes down to 1.60
      {1610, 1000, 3.8f, false}, {1690, 1000, 3.8f, false},
      {339, 200, 3.6f, false},  // 1.695 goes up to 1.70
      {1700, 1000, 3.6f, false}, {1920, 1080, 3.6f, false},
      {1800, 1000, 3.5f, false}, {1890, 1000, 3.5f, false},
      {379, 200, 3.6f, false},  // 1.895 goes up to 1.90: the wide branch
      {1900, 1000, 3.6f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // A new world for each case, so no camera position or size carries over from the case before.
    TestWorld tw{GameWorldOptions()};
    LoadMultiRez(tw, {c.width, c.height});
    EXPECT_FLOAT_EQ(CameraOf(tw).orthographicSize, c.size);
    const Vector3 at = CameraOf(tw).transform().position();
    EXPECT_EQ(at, c.cameraMoved ? Vector3(0.65f, 0, -10) : Vector3(0, 0, -10));
  }
}

// 1.285 lies between 1.28 and 1.29 and goes to 1.28 because 128 is even; 1.275 goes up to the same
// 1.28 because 127 is odd. Rounding half up would give 1.29 for the first and 1.23 for 1.225.
TEST(MultiRez, RoundedRatioGoesToTheEvenHundredthOnExactTies) {
  EXPECT_FLOAT_EQ(game::MultiRez::RoundedRatio(1295, 1000), 1.3f);
  EXPECT_FLOAT_EQ(game::MultiRez::RoundedRatio(1285, 1000), 1.28f);
  EXPECT_FLOAT_EQ(game::MultiRez::RoundedRatio(153, 120), 1.28f);  // 1.275 exactly
  EXPECT_FLOAT_EQ(game::MultiRez::RoundedRatio(147, 120), 1.22f);  // 1.225 exactly
}

// The ratio of 2 is in the wide branch, the one that moves the pieces. Placing them and setting
// the canvas match to 0.5 happen with either flag; only the treatment of the camera and the black
// layer differs.
TEST(MultiRez, WideScreenPlacesThePiecesThenStretchesOrShowsTheBlackLayer) {
  for (const bool notstreach : {false, true}) {
    SCOPED_TRACE(notstreach ? "notstreach" : "stretch");
    TestWorld tw{GameWorldOptions()};
    LoadMultiRez(tw, {2000, 1000}, notstreach);
    auto& camera = CameraOf(tw);
    // The entries of listofpos have only x and y, so a placed piece also loses its z of 5 and ends
    // at 0.
    EXPECT_EQ(tw.Object("a").transform().localPosition, Vector3(1, 2, 0));
    EXPECT_EQ(tw.Object("b").transform().localPosition, Vector3(3, 4, 0));
    // The third piece has no position: it stays put, and the log says why.
    EXPECT_EQ(tw.Object("c").transform().localPosition, Vector3(9, 9, 5));
    EXPECT_TRUE(tw->log().Contains("no position for 'c'"));
    EXPECT_FLOAT_EQ(tw.Object("canvas").GetComponent<engine::Canvas>()->matchWidthOrHeight, 0.5f);
    // With notstreach set the camera keeps its size of 5 and the screen's own ratio of 2, and the
    // black layer is switched on instead.
    if (notstreach) {
      EXPECT_FLOAT_EQ(camera.orthographicSize, 5);
      EXPECT_FLOAT_EQ(camera.aspect(), 2);
      EXPECT_NE(tw->Find("black"), nullptr);
    } else {
      // Without the flag the aspect is fixed at 16:9 although the screen is 2:1. The visible width
      // is then 3.6 x 2 x 1.7777778, about 12.8 units, where the screen's own ratio would give
      // 14.4.
      EXPECT_FLOAT_EQ(camera.orthographicSize, 3.6f);
      EXPECT_FLOAT_EQ(camera.aspect(), 1.7777778f);
      // The forced aspect is the one the picture is drawn and touched with.
      EXPECT_FLOAT_EQ(camera.viewRect().width, 3.6f * 2 * 1.7777778f);
      EXPECT_EQ(tw->Find("black"), nullptr);
    }
  }
}

// At 1280 x 720 the ratio rounds to 1.78, outside the wide branch. The check must find the
// mismatch all the same, since a run on such a screen would not place the pieces and so would not
// bring it up.
TEST(MultiRez, SceneCheckReportsPiecesWithoutPositions) {
  TestWorld tw{GameWorldOptions()};
  LoadMultiRez(tw, {1280, 720});
  std::vector<std::string> problems;
  tw.Object("rez").GetComponent<game::MultiRez>()->CheckSetup(problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("\"listofpos\" has 2 entries for 3 objects"), std::string::npos);
}

// ---- Scale_script and EaseScaleHelperSplash ----

class Pulse : public ::testing::Test {
 protected:
  // Takes one or more component objects as JSON text and puts them on a single object, egg, whose
  // tweens the tests count.
  void Load(const std::string& components) {
    tw.LoadSceneText("Scene4", SceneWith(R"({"id": "egg", "components": [)" + components + "]}"));
  }
  engine::GameObject& egg() { return tw.Object("egg"); }
  int tweens() { return tw->tweens().Count(egg()); }
  TestWorld tw{GameWorldOptions()};
};

// Zeros mean that nothing was set. Taken as a real target, a scale_pos of 0, 0 would shrink the
// object to nothing.
TEST_F(Pulse, NoTargetAndNoAngleDoNothing) {
  Load(R"({"type": "Scale_script", "scale_pos": [0, 0], "rot_z": 0})");
  tw.Step(20);
  EXPECT_EQ(tweens(), 0);
  EXPECT_EQ(egg().transform().localScale, Vector3(1, 1, 1));
  EXPECT_EQ(egg().transform().localEulerAngles, Vector3());
}

// Without a scale_pos only the wobble starts, hence one tween. The loop checks every one of 120
// frames, two seconds, so that a brief overshoot past 8 degrees or a touch on the scale cannot
// slip through.
TEST_F(Pulse, AnAngleAloneOnlyWobblesAboutZ) {
  Load(R"({"type": "Scale_script", "rot_z": 8})");
  EXPECT_EQ(tweens(), 1);
  float widest = 0;
  for (int i = 0; i < 120; ++i) {
    tw.Step();
    const Vector3 angles = egg().transform().localEulerAngles;
    EXPECT_EQ(angles.x, 0);
    EXPECT_EQ(angles.y, 0);
    EXPECT_LE(std::abs(angles.z), 8.0f);
    widest = std::max(widest, std::abs(angles.z));
    EXPECT_EQ(egg().transform().localScale, Vector3(1, 1, 1));
  }
  // The upper limit alone would also hold for an object that never turns; this proves that it
  // moved.
  EXPECT_GT(widest, 0.5f);
  EXPECT_EQ(tweens(), 1);  // forever
}

// At 60 frames a second 0.6 seconds are 36 frames, so 18 frames are half a leg: x from 1 to 2
// stands at 1.5 and y from 1 to 3 at 2. The z of 0.5 has no target and must stay exactly as it
// was.
TEST_F(Pulse, TheScalePingPongsLinearlyEveryPointSixSeconds) {
  tw.LoadSceneText("Scene4", SceneWith(R"({"id": "egg", "scale": [1, 1, 0.5],
      "components": [{"type": "Scale_script", "scale_pos": [2, 3]}]})"));
  const struct {
    int frames;
    Vector3 scale;
  } marks[] = {{18, {1.5f, 2, 0.5f}},
               {18, {2, 3, 0.5f}},
               {18, {1.5f, 2, 0.5f}},
               {18, {1, 1, 0.5f}},
               {36, {2, 3, 0.5f}}};
  for (const auto& m : marks) {
    tw.Step(m.frames);
    const Vector3 s = egg().transform().localScale;
    EXPECT_NEAR(s.x, m.scale.x, 1e-3);
    EXPECT_NEAR(s.y, m.scale.y, 1e-3);
    EXPECT_EQ(s.z, m.scale.z);
  }
}

// Two tweens are expected, one for the scale and one for the wobble. Switching the component off
// and on, then the object, must not add more: a second start would stack another pair on the same
// object, and the count would read 4.
TEST_F(Pulse, StartsAtTheFirstEnableAndNeverAgain) {
  Load(R"({"type": "Scale_script", "enabled": false, "scale_pos": [2, 2], "rot_z": 5})");
  tw.Step(5);
  EXPECT_EQ(tweens(), 0);
  engine::GameObject& object = egg();
  auto* pulse = object.GetComponent<game::Scale_script>();
  pulse->SetEnabled(true);
  tw.Step();
  EXPECT_EQ(tweens(), 2);
  pulse->SetEnabled(false);
  tw.Step();
  pulse->SetEnabled(true);
  object.SetActive(false);
  object.SetActive(true);
  tw.Step(3);
  EXPECT_EQ(tweens(), 2);
}

TEST_F(Pulse, EaseHelperScalesToOrFromItsEndPointOnEveryPlay) {
  Load(R"({"type": "EaseScaleHelperSplash", "toTransform": "ScaleFrom", "EndPoint": [3, 4, 9],
           "time": 0.5, "EaseType": "linear", "loopType": "none"})");
  // Scaling from: the object takes the end point's scale at once and comes back to its own.
  EXPECT_EQ(egg().transform().localScale, Vector3(3, 4, 1));
  // Thirty frames are the full 0.5 seconds. With loopType none the tween then removes itself,
  // which the count of 0 confirms.
  tw.Step(30);
  EXPECT_EQ(egg().transform().localScale, Vector3(1, 1, 1));
  EXPECT_EQ(tweens(), 0);

  auto* helper = egg().GetComponent<game::EaseScaleHelperSplash>();
  // The fields are changed on the live component and PlayTween must pick them up, so a later play
  // may use another direction and delay than the first.
  helper->toTransform = game::EaseScaleHelperSplash::ScaleType::ScaleTo;
  helper->delay = 0.5f;
  ASSERT_TRUE(helper->Call("PlayTween"));
  // The delay of 0.5 seconds lasts 30 frames, so frame 29 is still before the motion. The next 31
  // frames bring the total to 60: the delay and the 0.5 seconds of scaling.
  tw.Step(29);
  EXPECT_EQ(egg().transform().localScale, Vector3(1, 1, 1));  // still in its delay
  tw.Step(31);
  EXPECT_EQ(egg().transform().localScale, Vector3(3, 4, 1));
}

TEST_F(Pulse, EaseHelperLoopsWithItsLoopType) {
  Load(R"({"type": "EaseScaleHelperSplash", "toTransform": 0, "EndPoint": [2, 2, 0],
           "time": 0.5, "EaseType": "easeInQuad", "loopType": "pingPong"})");
  // Fifteen frames are half of the 0.5 seconds. easeInQuad squares that to 0.25, so x is 1.25 on
  // its way from 1 to 2, where linear motion would show 1.5.
  tw.Step(15);
  EXPECT_NEAR(egg().transform().localScale.x, 1.25f, 1e-3);  // a quarter of the way, eased
  tw.Step(15);
  EXPECT_NEAR(egg().transform().localScale.x, 2, 1e-3);
  // The way back takes another 30 frames. The tween stays alive at its starting scale, because
  // pingPong has no end.
  tw.Step(30);
  EXPECT_NEAR(egg().transform().localScale.x, 1, 1e-3);
  EXPECT_EQ(tweens(), 1);
}

// ---- per-frame helpers ----

TEST(FollowScript, LeansTowardsThePointerByAtMostTwentyDegrees) {
  struct Case {
    const char* where;
    engine::Vector2 screen;  // 1280 x 720, the object at the centre
    float lean;
  };
  // The point is 128 pixels right of the centre and 128 x tan(10 degrees), about 22.6 pixels,
  // above it, so the direction is 10 degrees and within the limit.
  const float tenDegrees = 360 + 128 * std::tan(10 * engine::math::kDeg2Rad);
  // Left is 180 degrees and is cut to 20, below is -90 and is cut to -20. Straight right is the
  // direction of no lean.
  const std::vector<Case> cases = {
      {"straight left", {100, 360}, 20},  // 180 degrees
      {"straight right", {1200, 360}, 0},
      {"a little up", {768, tenDegrees}, 10},
      {"below", {640, 50}, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TestWorld tw{GameWorldOptions()};
    tw.LoadSceneText("Scene3", SceneWith(R"({"id": "arm", "rotation": [5, 7, 0],
        "components": [{"type": "FollowScript"}]})"));
    tw.FingerDown(c.screen);
    tw.Step(3);
    const Vector3 angles = tw.Object("arm").transform().localEulerAngles;
    EXPECT_NEAR(angles.z, c.lean, 1e-2);
    // Only z follows the pointer; the object's own x and y turn has to survive.
    EXPECT_EQ(angles.x, 5);
    EXPECT_EQ(angles.y, 7);
  }
}

TEST(BillBoard, TakesTheCameraRotationInTheWorldUnderARotatedParent) {
  TestWorld tw{GameWorldOptions()};
  tw.LoadSceneText("Scene3", SceneWith(R"({"id": "tray", "rotation": [0, 0, 10]},
      {"id": "card", "parent": "tray", "components": [{"type": "BillBoard"}]})"));
  // Turned after the load, so the card has to follow the camera in the frame and not just copy its
  // rotation once at the start.
  CameraOf(tw).transform().localEulerAngles = {0, 0, 30};
  tw.Step();
  EXPECT_EQ(tw.Object("card").transform().eulerAngles(), Vector3(0, 0, 30));
  // The parent already adds 10 degrees, so 20 of its own make up the camera's 30. Writing the
  // camera's angle as the local one would show the card at 40 in the world.
  EXPECT_EQ(tw.Object("card").transform().localEulerAngles, Vector3(0, 0, 20));
}

TEST(TazoRotate, SpinsByItsSpeedTimesTheFrameTime) {
  TestWorld tw{GameWorldOptions()};
  tw.LoadSceneText("Scene8", SceneWith(R"({"id": "tazo", "components": [
      {"type": "tazo_rotate", "rotate_x": 0, "rotate_y": 30, "rotate_z": -90}]})"));
  // A reference that follows the spin, while before is a copy. Comparing with the copy keeps the
  // test independent of any turn made during the load.
  auto& angles = tw.Object("tazo").transform().localEulerAngles;
  const Vector3 before = angles;
  tw.Step(30);  // half a second
  EXPECT_NEAR(angles.y, before.y + 15, 1e-3);
  // Half a second at -90 degrees a second is -45. The angle is kept from 0 up to 360, so from 0 it
  // would read 315, which the added 360 and fmod work out.
  EXPECT_NEAR(angles.z, std::fmod(before.z - 45 + 360, 360.0f), 1e-3);
  EXPECT_EQ(angles.x, 0);
  const Vector3 paused = angles;
  // With the time scale at 0 the frame time is 0, so thirty more frames must not turn it at all.
  tw->time().SetTimeScale(0);
  tw.Step(30);
  EXPECT_EQ(angles, paused);
}

TEST(NewUVScroller, ThePictureScrollsOneStepsWorthEveryPhysicsStep) {
  TestWorld tw{GameWorldOptions()};
  tw.LoadSceneText("Scene5", SceneWith(R"({"id": "belt", "components": [
      {"type": "SpriteRenderer"}, {"type": "New_UVScroller", "speedx": 0.25}]})"));
  auto& offset = tw.Object("belt").GetComponent<engine::SpriteRenderer>()->textureOffset;
  for (int i = 0; i < 4; ++i) {
    tw.StepSeconds(0.75);
    // The expected offset is worked out from the physics clock, not from the 0.75 seconds asked
    // for, since physics steps need not line up with frames. Offsets wrap at 1: at t = 3, x is
    // 0.75 and y, at 1.5, shows 0.5.
    const double t = tw->time().fixedTime();
    ASSERT_GT(t, 0);
    EXPECT_NEAR(offset.x, std::fmod(0.25 * t, 1.0), 1e-4) << t;
    EXPECT_NEAR(offset.y, std::fmod(0.5 * t, 1.0), 1e-4) << t;  // the default speed
  }
}

// ---- buttons and the event system ----

TEST(Buttons, BtnActiveShowsItsObjectsAndBtnHandlingSwitchesItsGroup) {
  TestWorld tw{GameWorldOptions()};
  tw.LoadSceneText("Scene7", SceneWith(R"(
      {"id": "panel", "active": false}, {"id": "arrow", "active": false},
      {"id": "show", "components": [{"type": "BtnActive", "Object": {"ref": "panel"},
        "Indicator": {"ref": "arrow"}}]},
      {"id": "b1", "components": [{"type": "Button"}]},
      {"id": "b2", "components": [{"type": "Button"}]},
      {"id": "group", "components": [{"type": "btnhandling",
        "listofbtn": [{"ref": "b1"}, {"ref": "b2"}]}]})"));
  ASSERT_TRUE(tw.Object("show").GetComponent<game::BtnActive>()->Call("BtnActiveFun"));
  EXPECT_NE(tw->Find("panel"), nullptr);
  EXPECT_NE(tw->Find("arrow"), nullptr);

  auto* group = tw.Object("group").GetComponent<game::btnhandling>();
  // The list still refers to b2 after this, so both clicks below meet the dead entry and must
  // reach b1 nonetheless.
  tw->Destroy(tw.Object("b2"));  // a gone button is passed over
  ASSERT_TRUE(group->Call("btn_click", false));
  EXPECT_FALSE(tw.Object("b1").GetComponent<engine::Button>()->interactable);
  ASSERT_TRUE(group->Call("btn_click", true));
  EXPECT_TRUE(tw.Object("b1").GetComponent<engine::Button>()->interactable);
}

constexpr const char* kEventSystem = R"({"id": "es", "name": "EventSystem", "components": [
    {"type": "EventSystem", "enabled": ON}, {"type": "InputModule", "enabled": ON},
    {"type": "EventSystemEnabler"}]})";

// Fills in both ON placeholders, so the event system and its input module start in the same state.
// The loop ends because neither "true" nor "false" contains the capitals it looks for.
std::string EventSystemScene(bool enabledInFile) {
  std::string object = kEventSystem;
  for (std::size_t at; (at = object.find("ON")) != std::string::npos;)
    object.replace(at, 2, enabledInFile ? "true" : "false");
  return SceneWith(object);
}

// The component has to set the state itself: starting from false shows that it switches both parts
// on, starting from true that it does not switch a lone system off.
TEST(EventSystemEnabler, TheOnlySystemIsSwitchedOnWhateverTheFileSaid) {
  for (const bool enabledInFile : {true, false}) {
    SCOPED_TRACE(enabledInFile);
    TestWorld tw{GameWorldOptions()};
    tw.LoadSceneText("HomePage", EventSystemScene(enabledInFile));
    auto& object = tw.Object("EventSystem");
    EXPECT_TRUE(object.GetComponent<engine::EventSystem>()->enabled());
    EXPECT_TRUE(object.GetComponent<engine::InputModule>()->enabled());
    EXPECT_EQ(engine::EventSystem::current(tw.world()), object.GetComponent<engine::EventSystem>());
  }
}

TEST(EventSystemEnabler, ASceneLoadedWhileAnotherSystemIsCurrentAddsNoSecond) {
  TestWorld tw{GameWorldOptions()};
  tw.LoadSceneText("HomePage", EventSystemScene(true));
  auto* kept = tw.Object("EventSystem").GetComponent<engine::EventSystem>();
  // Keeps the first system alive over the next load, so that the second scene's own system arrives
  // while this one is current.
  tw->DontDestroyOnLoad(kept->gameObject());
  tw.LoadSceneText("Selection", EventSystemScene(true));
  int others = 0;
  // The search also returns disabled components, which is why the newcomer can be found and
  // checked after it was switched off.
  for (auto* system : tw->FindObjectsOfType<engine::EventSystem>()) {
    if (system == kept) continue;
    EXPECT_FALSE(system->enabled());
    EXPECT_FALSE(system->GetComponent<engine::InputModule>()->enabled());
    ++others;
  }
  // Without this count the test would pass when the loop found no second system to check.
  EXPECT_EQ(others, 1);
  EXPECT_EQ(engine::EventSystem::current(tw.world()), kept);
}

}  // namespace
