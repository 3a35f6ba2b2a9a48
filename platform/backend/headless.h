// The headless backend: a virtual clock (1/60 s a frame unless told otherwise), input set by
// scripts and tests, and no drawing.
#pragma once

#include "platform/backend/input_sink.h"
#include "platform/engine/backend.h"

namespace backend {

class HeadlessBackend final : public engine::Backend, public InputSink {
 public:
  explicit HeadlessBackend(engine::Vector2 screen = {1280, 720}) : screen_(screen) {}

  double AdvanceClock() override { return frameSeconds_; }
  void SampleInput(engine::RawInput& out) override { out = input_; }
  engine::Vector2 ScreenSize() const override { return screen_; }
  void Draw(engine::World&) override { ++frames_drawn_; }
  bool ClockIsVirtual() const override { return true; }

  // Real seconds each frame takes on the virtual clock.
  void SetFrameSeconds(double seconds) { frameSeconds_ = seconds > 0 ? seconds : 0; }
  double frameSeconds() const { return frameSeconds_; }
  void SetScreenSize(engine::Vector2 size) { screen_ = size; }
  // What the devices report from the next frame on.
  engine::RawInput& input() { return input_; }
  engine::RawInput& scriptedInput() override { return input_; }
  long framesDrawn() const { return frames_drawn_; }

 private:
  engine::Vector2 screen_;
  double frameSeconds_ = 1.0 / 60.0;
  engine::RawInput input_;
  long frames_drawn_ = 0;
};

}  // namespace backend
