// Dragging ingredients: the held state while a finger holds one, the way back on release,
// the exit panel covering the field mid-drag, and the rail-bound drag.
#include "game/interaction/drag.h"

#include <gtest/gtest.h>

#include "game/state/game_manager_state.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "tests/support/game_world.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// 72 pixels a world unit: the camera shows 10 units over the 720-pixel screen height.
constexpr float kPixelsPerUnit = 72;

// The milk changes its collider, scale and layer while held and switches every hint list;
// the spoon has only rest values for its collider (so it is never touched) and a scale with
// a zero y.
constexpr const char* kScene = R"({"objects": [
  {"id": "cam", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"id": "gm", "components": [{"type": "GameManager"}]},
  {"id": "hint"},
  {"id": "hand", "components": [{"type": "SpriteRenderer", "enabled": false}]},
  {"id": "shadow", "components": [{"type": "SpriteRenderer"}]},
  {"id": "lid", "position": [0, -4, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0], "enabled": false}]},
  {"id": "cup", "position": [4, 3, 0],
   "components": [{"type": "BoxCollider", "size": [1, 1, 0]}, {"type": "Scale_script"}]},
  {"id": "pulse"},
  {"id": "milk", "name": "Milk", "position": [-3, 0, 0],
   "components": [
     {"type": "BoxCollider", "size": [1, 1, 0]},
     {"type": "SpriteRenderer"},
     {"type": "AudioSource", "clip": "Pour", "playOnAwake": false},
     {"type": "Scale_script"},
     {"type": "Drag", "box_center": [0, 0], "box_size": [1, 1],
      "box_center2": [0.1, 0.2], "box_size2": [2, 2], "scale_val": [0.5, 0.5],
      "listofSortingOrder": [{"ref": "milk"}], "listofbc_true": [{"ref": "lid"}],
      "listofbc_false": [{"ref": "cup"}], "listofhand_true": [{"ref": "hand"}],
      "listofhand_false": [{"ref": "shadow"}], "listofScale_Stop": [{"ref": "pulse"}],
      "listofaudio": [{"ref": "milk"}], "Indicator": {"ref": "hint"}}]},
  {"id": "spoon", "name": "Spoon", "position": [3, -2, 0],
   "components": [
     {"type": "BoxCollider", "center": [0, 0, 0], "size": [1, 1, 0]},
     {"type": "Drag", "box_center": [0.4, 0.4], "box_size": [3, 3], "scale_val": [0.5, 0]}]}
]})";

class DragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw.resources().AddClip({"Pour", 2.0f, {}});
    tw.LoadSceneText("Scene4", kScene);
    hint = &tw.Object("hint");
    // Stand-ins for hint tweens that the drag must hold and release; they move nothing.
    const auto idle = [this](const char* name) {
      return tw->tweens().ValueTo(tw.Object(name), 0, 1, [](float) {}, {.duration = 100});
    };
    milkTween = idle("Milk");
    cupTween = idle("cup");
    pulseTween = idle("pulse");
  }

  engine::GameObject& Milk() { return tw.Object("Milk"); }
  engine::BoxCollider& Box(const char* name) {
    return *tw.Object(name).GetComponent<engine::BoxCollider>();
  }
  engine::SpriteRenderer& Renderer(const char* name) {
    return *tw.Object(name).GetComponent<engine::SpriteRenderer>();
  }
  // Finger 0 down on `name`, then moved by `worldDelta` over a couple of frames.
  Vector2 PressAndMove(const char* name, Vector2 worldDelta) {
    const Vector2 start = tw.ScreenPointOf(name);
    tw.FingerDown(start);
    tw.Step();
    const Vector2 to = start + worldDelta * kPixelsPerUnit;
    tw.FingerDown(to);
    tw.Step(2);
    return to;
  }
  void Release() {
    tw.FingerUp();
    tw.Step();
  }

  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  engine::GameObject* hint = nullptr;
  engine::TweenHandle milkTween, cupTween, pulseTween;
};

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(DragTest, HeldStateWhileDraggedAndExactReturnOverEmptySpace) {
  auto& drag = *Milk().GetComponent<game::Drag>();
  int downs = 0, moves = 0, ups = 0;
  auto a = drag.ActionDownEvent.Subscribe([&] { ++downs; });
  auto b = drag.ActionMoveEvent.Subscribe([&] { ++moves; });
  auto c = drag.ActionUpEvent.Subscribe([&] { ++ups; });
  Renderer("Milk").sortingLayerName = "Front";
  tw->SetCursorVisible(false);
  const Vector3 start = Milk().transform().position();

  PressAndMove("Milk", {2, 0});
  // Held: follows the finger lifted by 0.3, with its held box, scale and layer.
  EXPECT_TRUE(tw->cursorVisible());
  EXPECT_EQ(game::GameManagerState::Live->is_old_position, start);
  EXPECT_EQ(game::GameManagerState::Live->is_old_scale, Vector3(1, 1, 1));
  ExpectNear(Milk().transform().position(), {-1, 0.3f, 0});
  EXPECT_EQ(Box("Milk").center, Vector3(0.1f, 0.2f, 0));
  EXPECT_EQ(Box("Milk").size, Vector3(2, 2, 0));
  EXPECT_EQ(Milk().transform().localScale, Vector3(0.5f, 0.5f, 0));
  EXPECT_EQ(Renderer("Milk").sortingLayerName, "layer1");
  EXPECT_TRUE(milkTween.paused());
  EXPECT_TRUE(cupTween.paused());
  EXPECT_TRUE(pulseTween.paused());
  EXPECT_FALSE(Box("cup").enabled());
  EXPECT_TRUE(Box("lid").enabled());
  EXPECT_TRUE(Renderer("hand").enabled());
  EXPECT_FALSE(Renderer("shadow").enabled());
  EXPECT_TRUE(Milk().GetComponent<engine::AudioSource>()->isPlaying());
  EXPECT_FALSE(hint->activeSelf());

  Release();
  // Back exactly where it was pressed, everything held undone...
  EXPECT_EQ(Milk().transform().position(), start);
  EXPECT_EQ(Box("Milk").center, Vector3(0, 0, 0));
  EXPECT_EQ(Box("Milk").size, Vector3(1, 1, 0));
  EXPECT_EQ(Milk().transform().localScale, Vector3(1, 1, 0));
  EXPECT_EQ(Renderer("Milk").sortingLayerName, "Default");
  EXPECT_FALSE(milkTween.paused());
  EXPECT_FALSE(cupTween.paused());
  EXPECT_FALSE(pulseTween.paused());
  EXPECT_TRUE(Box("cup").enabled());
  EXPECT_FALSE(Renderer("hand").enabled());
  EXPECT_TRUE(Renderer("shadow").enabled());
  // ...except what the press switched on for good: the lid, the hidden hint, the sound.
  EXPECT_TRUE(Box("lid").enabled());
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_TRUE(Milk().GetComponent<engine::AudioSource>()->isPlaying());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(ups, 1);
}

TEST_F(DragTest, ZeroColliderValuesLeaveTheBoxAndAHalfZeroScaleStillCounts) {
  auto& spoon = tw.Object("Spoon");
  PressAndMove("Spoon", {-1, 1});
  EXPECT_EQ(Box("Spoon").center, Vector3(0, 0, 0));
  EXPECT_EQ(Box("Spoon").size, Vector3(1, 1, 0));
  EXPECT_EQ(spoon.transform().localScale, Vector3(0.5f, 0, 0));
  Release();
  EXPECT_EQ(Box("Spoon").center, Vector3(0, 0, 0));
  EXPECT_EQ(Box("Spoon").size, Vector3(1, 1, 0));
  EXPECT_EQ(spoon.transform().localScale, Vector3(1, 1, 0));
  EXPECT_EQ(spoon.transform().position(), Vector3(3, -2, 0));
}

TEST_F(DragTest, ExitPanelOpenedMidDragFreezesTheHeldObject) {
  const Vector2 finger = PressAndMove("Milk", {2, 0});
  game::GameManagerState::IsPopUpOn(tw.world()) = true;
  hint->SetActive(true);  // something shows the hint again
  tw.FingerDown(finger + Vector2{0, 2} * kPixelsPerUnit);
  tw.Step(2);
  // Drag steps only hide the hint; the object does not follow.
  EXPECT_FALSE(hint->activeSelf());
  ExpectNear(Milk().transform().position(), {-1, 0.3f, 0});
  Release();
  // The release is ignored: still lifted, still in its held state.
  ExpectNear(Milk().transform().position(), {-1, 0.3f, 0});
  EXPECT_EQ(Milk().transform().localScale, Vector3(0.5f, 0.5f, 0));
  EXPECT_EQ(Renderer("Milk").sortingLayerName, "layer1");
  EXPECT_TRUE(Renderer("hand").enabled());
  EXPECT_TRUE(milkTween.paused());

  // A press while the panel is open does nothing either.
  hint->SetActive(true);
  tw.Tap("Milk");
  ExpectNear(Milk().transform().position(), {-1, 0.3f, 0});
  EXPECT_TRUE(hint->activeSelf());

  // Once the panel is closed, pressing and releasing again undoes the held state; the new
  // press remembers where it took the object, so it stays at the lifted place.
  game::GameManagerState::IsPopUpOn(tw.world()) = false;
  const Vector3 before = Milk().transform().position();
  tw.Tap("Milk");
  EXPECT_EQ(Milk().transform().position(), before);
  EXPECT_EQ(Renderer("Milk").sortingLayerName, "Default");
  EXPECT_EQ(Box("Milk").size, Vector3(1, 1, 0));
  EXPECT_FALSE(Renderer("hand").enabled());
  EXPECT_FALSE(milkTween.paused());
}

constexpr const char* kRailScene = R"({"objects": [
  {"id": "cam", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"id": "whisk", "components": [{"type": "Animator", "enabled": false,
                                  "states": [{"name": "Spin", "length": 1, "loop": true}]}]},
  {"id": "flour", "components": [{"type": "ParticleSystem", "playOnAwake": false, "loop": true}]},
  {"id": "bitter", "name": "Bitter", "position": [-2, 0.55, 0],
   "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0]},
                  {"type": "drag_bitter", "listofanime": [{"ref": "whisk", "type": "Animator"}],
                   "listofparticle": [{"ref": "flour", "type": "ParticleSystem"}]}]}
]})";

TEST(DragBitter, SlidesOnTheRailAndRunsItsEffectsOnlyWhileHeld) {
  testing_support::TestWorld tw{testing_support::GameWorldOptions()};
  tw.LoadSceneText("Scene2", kRailScene);
  // The rail drag ignores the exit panel.
  game::GameManagerState::IsPopUpOn(tw.world()) = true;
  auto& bitter = tw.Object("Bitter");
  auto& whisk = *tw.Object("whisk").GetComponent<engine::Animator>();
  auto& flour = *tw.Object("flour").GetComponent<engine::ParticleSystem>();
  const Vector2 start = tw.ScreenPointOf("Bitter");

  tw.FingerDown(start);
  tw.Step();
  EXPECT_TRUE(whisk.enabled());
  EXPECT_TRUE(flour.isPlaying());
  struct Case {
    Vector2 worldDelta;
    float x;
  };
  for (const Case& c : {Case{{-0.5f, 2}, -2.5f}, Case{{-6, -3}, -3.46f}, Case{{9, 1}, -1.18f}}) {
    tw.FingerDown(start + c.worldDelta * kPixelsPerUnit);
    tw.Step();
    EXPECT_NEAR(bitter.transform().position().x, c.x, 1e-3f) << c.worldDelta.x;
    EXPECT_EQ(bitter.transform().position().y, 0.55f);
    EXPECT_EQ(bitter.transform().position().z, 0);
  }
  tw.FingerUp();
  tw.Step();
  EXPECT_FALSE(whisk.enabled());
  EXPECT_FALSE(flour.isPlaying());
  EXPECT_NEAR(bitter.transform().position().x, -1.18f, 1e-3f);  // stays where released
}

}  // namespace
