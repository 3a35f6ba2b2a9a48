// The services' worker: work runs on its own thread once a Tick has reached its due time,
// in due order then post order; work posted after a Tick waits for the next one, even when
// already due; a failing callback is logged and the rest goes on; Stop drops what is queued.
#include "platform/services/worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/log.h"

namespace {

using services::ServiceWorker;

class WorkerTest : public ::testing::Test {
 protected:
  void Record(const std::string& what) {
    std::lock_guard lock(mutex_);
    ran_.push_back(what);
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> ran() {
    std::lock_guard lock(mutex_);
    return ran_;
  }

  engine::Log log_;
  ServiceWorker worker_{"test", log_};
  std::mutex mutex_;
  std::vector<std::string> ran_;
  std::vector<std::thread::id> threads_;
};

TEST_F(WorkerTest, WorkRunsOnItsThreadInDueOrderOnceTheClockReachesIt) {
  worker_.Post(2.0, [this] { Record("late"); });
  worker_.Post(1.0, [this] { Record("first"); });
  worker_.Post(1.0, [this] { Record("second"); });
  worker_.PostMain(1.0, [this] { Record("main"); });
  worker_.Tick(0.99);
  EXPECT_TRUE(ran().empty());
  worker_.Tick(1.0);
  EXPECT_EQ(ran(), (std::vector<std::string>{"first", "second", "main"}));
  worker_.Tick(5.0);
  EXPECT_EQ(ran().back(), "late");
  std::lock_guard lock(mutex_);
  EXPECT_EQ(threads_[0], worker_.threadId());
  EXPECT_EQ(threads_[2], std::this_thread::get_id());  // main-thread work runs in Tick
  EXPECT_NE(worker_.threadId(), std::this_thread::get_id());
}

// No callback comes inside the frame of the call that caused it: the game can still set
// its listeners after the call.
TEST_F(WorkerTest, WorkPostedAfterATickWaitsForTheNextOne) {
  worker_.Post(1.0, [this] {
    Record("outer");
    worker_.Post(0.5, [this] { Record("inner"); });  // already due
  });
  worker_.Tick(1.0);
  worker_.Post(1.0, [this] { Record("after the tick"); });
  EXPECT_EQ(ran(), (std::vector<std::string>{"outer"}));
  worker_.Tick(1.0);
  EXPECT_EQ(ran(), (std::vector<std::string>{"outer", "inner", "after the tick"}));
}

TEST_F(WorkerTest, AFailingCallbackIsLoggedAndTheRestRuns) {
  worker_.Post(0, [] { throw std::runtime_error("boom"); });
  worker_.Post(0, [this] { Record("next"); });
  worker_.Tick(0);
  EXPECT_EQ(ran(), (std::vector<std::string>{"next"}));
  EXPECT_TRUE(log_.Contains("test: a callback failed: boom"));
}

TEST_F(WorkerTest, StopDropsQueuedWorkAndIgnoresLaterPosts) {
  auto held = std::make_shared<int>(0);
  worker_.Post(1.0, [this, held] { Record("queued"); });
  worker_.Stop();
  EXPECT_EQ(held.use_count(), 1);
  worker_.Post(0, [this] { Record("posted after"); });
  worker_.Tick(10);
  EXPECT_TRUE(ran().empty());
}

}  // namespace
