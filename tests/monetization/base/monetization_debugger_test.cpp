// The hidden "Use Logs" switch: where it is, how many presses turn the logs on, and its ten
// seconds of life.
#include "monetization/base/monetization_debugger.h"

#include <gtest/gtest.h>

#include "platform/engine/gui.h"
#include "platform/engine/prefs.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using monetization::MonetizationDebugger;

constexpr const char* kSplash = R"({"objects": [
  {"id": "d", "name": "MonetizationDebugger", "components": [{"type": "MonetizationDebugger"}]}
]})";

class MonetizationDebuggerTest : public ::testing::Test {
 protected:
  MonetizationDebuggerTest() {
    tw->log().SetEnabled(false);  // as the ads manager leaves it when logs are not wanted
    tw.LoadSceneText("Splash", kSplash);
  }
  MonetizationDebugger* debugger() {
    auto* o = tw->Find("MonetizationDebugger");
    return o ? o->GetComponent<MonetizationDebugger>() : nullptr;
  }
  // A press and a release, one frame each; the screen is 1280 x 720, origin bottom-left.
  void Press(engine::Vector2 down, engine::Vector2 up) {
    tw.FingerDown(down);
    tw.Step();
    tw.FingerDown(up);
    tw.Step();
    tw.FingerUp();
    tw.Step();
  }
  void PressCorner(int times = 1) {
    for (int i = 0; i < times; ++i) Press({1200, 40}, {1200, 40});
  }
  int UseLogsToasts() {
    int n = 0;
    for (const auto& t : svc().osBridge().toasts()) n += t.message == "Logs Enabled";
    return n;
  }

  services::Services& svc() { return serviced_.services(); }

  testing_support::ServicedWorld serviced_{testing_support::GameServicedOptions()};
  testing_support::TestWorld& tw = serviced_.tw();
};

TEST_F(MonetizationDebuggerTest, AnInvisibleButtonCoversTheBottomRightCorner) {
  ASSERT_NE(debugger(), nullptr);
  EXPECT_EQ(debugger()->buttonRect(), (engine::Rect{1024, 540, 256, 180}));
  tw.Step();
  const auto& buttons = tw->gui().buttons();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].label, "Use Logs");
  EXPECT_EQ(buttons[0].rect, debugger()->buttonRect());
  EXPECT_EQ(buttons[0].color, (engine::Color{1, 1, 1, 0}));
}

TEST_F(MonetizationDebuggerTest, TheThresholdTurnsTheLogsOnOnce) {
  PressCorner(MonetizationDebugger::kPressThreshold - 1);
  EXPECT_EQ(debugger()->logsCount, MonetizationDebugger::kPressThreshold - 1);
  EXPECT_FALSE(tw->prefs().HasKey("UseLogs"));
  EXPECT_FALSE(tw->log().enabled());
  tw->log().Info("dropped while off");
  tw->log().Warning("warnings go through");
  EXPECT_FALSE(tw->log().Contains("dropped while off"));
  EXPECT_TRUE(tw->log().Contains("warnings go through"));

  PressCorner();
  EXPECT_EQ(tw->prefs().GetInt("UseLogs"), 1);
  EXPECT_FALSE(tw->prefs().dirty());  // saved at once
  EXPECT_EQ(UseLogsToasts(), 1);
  EXPECT_TRUE(tw->log().enabled());
  tw->log().Info("kept while on");
  EXPECT_TRUE(tw->log().Contains("kept while on"));

  // Later presses count but do nothing more, even with the engine log off again.
  tw->log().SetEnabled(false);
  PressCorner(2);
  EXPECT_EQ(debugger()->logsCount, MonetizationDebugger::kPressThreshold + 2);
  EXPECT_EQ(UseLogsToasts(), 1);
  EXPECT_FALSE(tw->log().enabled());
}

TEST_F(MonetizationDebuggerTest, OnlyAPressAndReleaseInsideTheCornerCounts) {
  Press({600, 40}, {600, 40});      // elsewhere on the screen
  Press({1000, 40}, {1000, 40});    // just left of the switch
  Press({1200, 200}, {1200, 200});  // just above it
  Press({1200, 40}, {600, 40});     // pressed inside, released outside
  Press({600, 40}, {1200, 40});     // pressed outside, released inside
  EXPECT_EQ(debugger()->logsCount, 0);
  Press({1100, 150}, {1270, 10});  // moved within it
  EXPECT_EQ(debugger()->logsCount, 1);
}

TEST_F(MonetizationDebuggerTest, TheSwitchIsGoneAfterTenSeconds) {
  tw.StepSeconds(9.9);
  EXPECT_NE(debugger(), nullptr);
  tw.StepSeconds(0.2);
  EXPECT_EQ(debugger(), nullptr);
  tw.Step();
  EXPECT_TRUE(tw->gui().buttons().empty());
  PressCorner(MonetizationDebugger::kPressThreshold);
  EXPECT_FALSE(tw->prefs().HasKey("UseLogs"));
  EXPECT_EQ(UseLogsToasts(), 0);
}

}  // namespace
