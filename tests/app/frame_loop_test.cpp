// The frame loop on its own, stepped as a page's frame callback steps it: one frame a step,
// the drivers asked in order before the frame and in the reverse order after it, the first to
// end the run ends it, every driver hears the end once, and the limits end it well.
#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using app::FrameContext;
using app::RunEnd;

// Writes down every call; ends the run before frame `endBefore`, and says `endProblem` at the end.
class Journal final : public app::FrameDriver {
 public:
  Journal(std::string name, std::vector<std::string>& lines)
      : name_(std::move(name)), lines_(lines) {}
  std::optional<std::uint64_t> endBefore;
  std::string endProblem;

  void Begin(FrameContext&) override { lines_.push_back(name_ + " begins"); }
  void Arrived(FrameContext&, const std::string& scene) override {
    lines_.push_back(name_ + " sees " + scene);
  }
  std::optional<RunEnd> BeforeFrame(FrameContext& frame) override {
    lines_.push_back(name_ + " before");
    if (endBefore && frame.world.time().frameCount() + 1 >= *endBefore)
      return RunEnd::Failed(name_ + " is done");
    return std::nullopt;
  }
  std::optional<RunEnd> AfterFrame(FrameContext&) override {
    lines_.push_back(name_ + " after");
    return std::nullopt;
  }
  std::string End(FrameContext&) override {
    lines_.push_back(name_ + " ends");
    return endProblem;
  }

 private:
  std::string name_;
  std::vector<std::string>& lines_;
};

class FrameLoopTest : public ::testing::Test {
 protected:
  FrameLoopTest() { tw->scenes().AddScene("Counter", {{"objects", nlohmann::json::array()}}); }
  FrameContext Context() { return {tw.world(), tw.backend(), hooks}; }

  testing_support::TestWorld tw;
  backend::ScriptHooks hooks;
  std::vector<std::string> lines;
  Journal hands{"hands", lines}, watch{"watch", lines};
};

using Lines = std::vector<std::string>;

TEST_F(FrameLoopTest, EachStepIsOneFrameWithTheDriversAskedInOrderAndBackAgain) {
  hands.endBefore = 3;
  watch.endProblem = "the recording could not be written";
  app::FrameLoop loop(Context(), {&hands, &watch});
  EXPECT_EQ(lines, (Lines{"hands begins", "watch begins"}));

  lines.clear();
  EXPECT_TRUE(loop.Step());
  EXPECT_EQ(lines, (Lines{"hands before", "watch before", "hands sees Counter",
                          "watch sees Counter", "watch after", "hands after"}));
  EXPECT_TRUE(loop.Step());
  EXPECT_EQ(tw->time().frameCount(), 2u);

  // The hands end the run before the third frame: the others are not asked, every one ends.
  lines.clear();
  EXPECT_FALSE(loop.Step());
  EXPECT_EQ(lines, (Lines{"hands before", "watch ends", "hands ends"}));
  EXPECT_TRUE(loop.over());
  EXPECT_EQ(loop.code(), 1);
  EXPECT_EQ(loop.problems(), (Lines{"hands is done", "the recording could not be written"}));
  lines.clear();
  EXPECT_FALSE(loop.Step());
  loop.Stop();
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(tw->time().frameCount(), 2u);
}

TEST_F(FrameLoopTest, TheLimitsAndStopEndTheRunWell) {
  const auto framesPlayed = [&](app::FrameLoop& loop) {
    int steps = 0;
    while (loop.Step()) ++steps;
    return steps;
  };
  {
    app::FrameLoop loop(Context(), {&hands}, {.seconds = 0.5});
    EXPECT_EQ(framesPlayed(loop), 29);  // the 30th frame reaches half a second and ends the run
    EXPECT_EQ(loop.code(), 0);
    EXPECT_TRUE(loop.problems().empty());
  }
  {
    app::FrameLoop loop(Context(), {&hands}, {.frames = 3});
    EXPECT_EQ(framesPlayed(loop), 3);
    EXPECT_EQ(loop.code(), 0);
  }
  lines.clear();
  app::FrameLoop loop(Context(), {&hands});
  EXPECT_TRUE(loop.Step());
  loop.Stop();
  EXPECT_TRUE(loop.over());
  EXPECT_EQ(loop.code(), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "hands ends"), 1);
  EXPECT_FALSE(loop.Step());
}

}  // namespace
