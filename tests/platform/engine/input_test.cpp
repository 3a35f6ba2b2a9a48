// Input: touch phases across frames, the mouse as finger 0, and the back key.
#include "platform/engine/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/harness.h"

namespace {

using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

TEST(Input, TouchPhasesOverPressHoldMoveRelease) {
  testing_support::TestWorld tw;
  // One row is what the finger does before the frame and what the game must then see. In the last
  // row `at` is not sent, because FingerUp takes no place: it is the last known position, which
  // the ended touch keeps.
  struct Frame {
    bool down;
    Vector2 at;
    TouchPhase phase;
    Vector2 delta;
    bool buttonDown, held, buttonUp;
  };
  // A delta is measured from the frame before: {130, 90} after {100, 100} gives {30, -10}. Holding
  // still gives Stationary with no delta, and the button edges are true for one frame each.
  const std::vector<Frame> frames = {
      {true, {100, 100}, TouchPhase::Began, {0, 0}, true, true, false},
      {true, {100, 100}, TouchPhase::Stationary, {0, 0}, false, true, false},
      {true, {130, 90}, TouchPhase::Moved, {30, -10}, false, true, false},
      {true, {130, 90}, TouchPhase::Stationary, {0, 0}, false, true, false},
      {false, {130, 90}, TouchPhase::Ended, {0, 0}, false, false, true},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    SCOPED_TRACE("frame " + std::to_string(i));
    if (f.down)
      tw.FingerDown(f.at);
    else
      tw.FingerUp();
    tw.Step();
    auto& input = tw->input();
    ASSERT_EQ(input.touchCount(), 1);
    const auto t = input.GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, f.phase);
    EXPECT_EQ(t.position, f.at);
    EXPECT_EQ(t.deltaPosition, f.delta);
    EXPECT_EQ(input.GetMouseButtonDown(0), f.buttonDown);
    EXPECT_EQ(input.GetMouseButton(0), f.held);
    EXPECT_EQ(input.GetMouseButtonUp(0), f.buttonUp);
    EXPECT_EQ(input.mousePosition().xy(), f.at);
  }
  // The lifted finger is reported once, then it is gone.
  tw.Step();
  EXPECT_EQ(tw->input().touchCount(), 0);
  EXPECT_FALSE(tw->input().GetMouseButtonUp(0));
  EXPECT_EQ(tw->input().GetTouch(0).phase, TouchPhase::Ended);  // out of range: no crash
}

TEST(Input, SeveralFingersKeepTheirOrderAndOnlyFingerZeroIsTheMouse) {
  testing_support::TestWorld tw;
  tw.FingerDown({10, 10}, 3);
  tw.Step();
  tw.FingerDown({50, 50}, 0);
  // Pushed straight into the backend's list to get the same id twice. The first entry wins, so
  // finger 0 is expected at {50, 50}, not {60, 60}.
  tw.backend().input().fingers.push_back({0, {60, 60}});  // a repeated id counts once
  tw.Step();
  auto& input = tw->input();
  ASSERT_EQ(input.touchCount(), 2);
  // The index follows the order in which fingers came down and is not the id: finger 3 was first,
  // so it is touch 0.
  EXPECT_EQ(input.GetTouch(0).fingerId, 3);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(1).fingerId, 0);
  EXPECT_EQ(input.GetTouch(1).position, (Vector2{50, 50}));
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetMouseButton(1));

  // Clearing the list lifts every finger; putting finger 3 back before the step means that only
  // finger 0 is seen to leave. Finger 3 has not moved, so it stays Stationary, and the lifted
  // finger keeps its index for this last report.
  tw.backend().input().fingers.clear();
  tw.FingerDown({10, 10}, 3);
  tw.Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_EQ(input.FindTouch(3)->fingerId, 3);
}

TEST(Input, BackKeyIsReleasedInOneFrameOnly) {
  testing_support::TestWorld tw;
  auto& input = tw->input();
  struct Frame {
    bool held, down, key, up;
  };
  // Down and up are edges between two frames, while `key` is the state itself. The fourth row
  // matters: the key is still up, but the release must not be reported again.
  const std::vector<Frame> frames = {
      {true, true, true, false},    // pressed
      {true, false, true, false},   // held
      {false, false, false, true},  // released: this frame only
      {false, false, false, false},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // Sets only whether the key is held; the edges appear once Step has run the frame.
    tw.SetBackKey(frames[i].held);
    tw.Step();
    EXPECT_EQ(input.GetKeyDown(KeyCode::Escape), frames[i].down);
    EXPECT_EQ(input.GetKey(KeyCode::Escape), frames[i].key);
    EXPECT_EQ(input.GetKeyUp(KeyCode::Escape), frames[i].up);
  }
}

}  // namespace
