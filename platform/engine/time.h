// Game time (follows the time scale), unscaled and real time, the fixed physics step and
// the frame counter. The World advances it once per frame from the backend's clock; every
// wait, invocation, tween and animation reads it.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  double time() const { return time_; }                  // game seconds since start
  // The game time of the frame under way, readable from any thread (SDK callbacks that
  // stamp a time before the next frame).
  double timeAnyThread() const { return publishedTime_.load(std::memory_order_acquire); }
  double unscaledTime() const { return unscaledTime_; }  // frame time ignoring scale
  double realtimeSinceStartup() const { return realtime_; }
  float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return kFixedDeltaTime; }
  float maximumDeltaTime() const { return kMaximumDeltaTime; }
  double fixedTime() const { return fixedTime_; }
  std::uint64_t frameCount() const { return frameCount_; }

  float timeScale() const { return timeScale_; }
  // Negative or non-finite scales are taken as 0.
  void SetTimeScale(float scale) { timeScale_ = (scale > 0 && scale < 1e6f) ? scale : 0.0f; }

  // -1: as fast as the backend presents frames.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps <= 0 ? -1 : fps; }

  // One frame's advance: `realDelta` seconds passed on the clock.
  void BeginFrame(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    realtime_ += realDelta;
    unscaledDeltaTime_ =
        static_cast<float>(realDelta < kMaximumDeltaTime ? realDelta : kMaximumDeltaTime);
    unscaledTime_ += unscaledDeltaTime_;
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
    publishedTime_.store(time_, std::memory_order_release);
    ++frameCount_;
  }
  void EnterFixedStep() {
    inFixedStep_ = true;
    fixedTime_ += kFixedDeltaTime;
  }
  void LeaveFixedStep() { inFixedStep_ = false; }

 private:
  double time_ = 0;
  std::atomic<double> publishedTime_{0};
  double unscaledTime_ = 0;
  double realtime_ = 0;
  double fixedTime_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  int targetFrameRate_ = -1;
  std::uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
