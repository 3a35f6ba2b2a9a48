// A headless world with the simulated services on it, built from a profile the test may
// change first, and a probe that records where and when a callback arrived.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/services/services.h"
#include "tests/support/harness.h"
#include "tests/support/serviced_world.h"

namespace services_test {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kEps = 1e-9;

// Where and when (on the services' clock) a callback first ran, and how often.
class Arrival {
 public:
  void Mark(const services::ServiceClock& clock) {
    std::lock_guard lock(mutex_);
    if (count_++ == 0) {
      at_ = clock.Now();
      thread_ = std::this_thread::get_id();
    }
  }
  int count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  double at() const {
    std::lock_guard lock(mutex_);
    return at_;
  }
  std::thread::id thread() const {
    std::lock_guard lock(mutex_);
    return thread_;
  }

 private:
  mutable std::mutex mutex_;
  int count_ = 0;
  double at_ = -1;
  std::thread::id thread_;
};

class ServicesTest : public ::testing::Test {
 protected:
  // A launch on `dataDir_`. The last one ends first: its world saves its preferences before
  // the next world reads them.
  void Start(std::uint64_t seed = 1, const std::filesystem::path& eventsFile = {}) {
    world_.emplace(testing_support::ServicedWorldOptions{
        .profile = profile, .dataDir = dataDir_, .seed = seed, .eventsFile = eventsFile});
  }

  services::Services& svc() { return world_->services(); }
  engine::World& world() { return world_->world(); }
  testing_support::TestWorld& test() { return world_->tw(); }
  const services::ServiceClock& clock() { return svc().clock(); }
  double Now() { return world().time().realtimeSinceStartup(); }
  void Step(int frames = 1) { test().Step(frames); }
  bool StepUntil(const std::function<bool()>& condition, int maxFrames = 60 * 60) {
    return test().StepUntil(condition, maxFrames);
  }
  // Steps until the arrival and checks it came on `thread` no earlier than `due` and within
  // the frame that reached it.
  void ExpectArrival(const Arrival& arrival, double due, std::thread::id thread) {
    ASSERT_TRUE(StepUntil([&] { return arrival.count() > 0; })) << "no callback";
    EXPECT_GE(arrival.at(), due - kEps);
    EXPECT_LT(arrival.at(), due + kFrame + kEps);
    EXPECT_EQ(arrival.thread(), thread);
    EXPECT_NE(arrival.thread(), std::this_thread::get_id());
  }

  services::Profile profile;
  std::filesystem::path dataDir_;  // empty: a fresh folder per world

 private:
  std::optional<testing_support::ServicedWorld> world_;
};

}  // namespace services_test
