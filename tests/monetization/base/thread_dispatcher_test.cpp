// The main-thread dispatcher: order, re-entrant enqueues, actions from other threads, the
// one dispatcher object, failures inside actions, and a disabled dispatcher.
#include "monetization/base/thread_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/services/services.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace monetization {
// Holds the queue's lock from a test thread.
struct ThreadDispatcherTestAccess {
  // Exercises a static, lock-guarded queue of actions that a dispatcher component empties on the
  // main thread as frames are stepped. Enqueue works from other threads and before a dispatcher
  // exists; Initialize creates the object that drains. The queue and isInitialized are static, so
  // successive dispatchers share them and queued actions survive a disabled one. The drain keeps
  // the lock until the queue is empty, which decides whether an action added meanwhile runs in
  // this frame or the next. This accessor lets a test occupy that lock from outside.
  static std::recursive_mutex& Lock() { return ThreadDispatcher::adEventsQueueLock; }
};
}  // namespace monetization

namespace {

using monetization::ThreadDispatcher;

// Enqueues from Update and LateUpdate, the frame's ordinary work.
class FrameEnqueuer : public engine::Component {
 public:
  std::vector<std::string>* ran = nullptr;
  void Update() override {
    // Copies the pointer into the action instead of capturing this, so the action does not depend
    // on the component when it runs later.
    if (ran) ThreadDispatcher::Enqueue([r = ran] { r->push_back("from Update"); });
  }
  void LateUpdate() override {
    if (ran) ThreadDispatcher::Enqueue([r = ran] { r->push_back("from LateUpdate"); });
  }
};

void RegisterEnqueuer(engine::Registry& registry) {
  registry.Add<FrameEnqueuer>("FrameEnqueuer");
}

class ThreadDispatcherTest : public ::testing::Test {
 protected:
  int Dispatchers() {
    int n = 0;
    for (const auto& o : tw->objects())
      if (o->alive() && o->name() == "Thread Dispatcher") ++n;
    return n;
  }

  services::Services& svc() { return serviced_.services(); }

  testing_support::ServicedWorld serviced_{
      testing_support::GameServicedOptions({.registerTypes = RegisterEnqueuer})};
  testing_support::TestWorld& tw = serviced_.tw();
  std::vector<std::string> ran;
};

TEST_F(ThreadDispatcherTest, ActionsWaitForTheDispatcherAndRunInOrder) {
  ThreadDispatcher::Enqueue([&] { ran.push_back("a"); });
  ThreadDispatcher::Enqueue(nullptr);  // skipped
  ThreadDispatcher::Enqueue([&] { ran.push_back("b"); });
  tw.Step(3);
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(ThreadDispatcher::isInitialized);

  ThreadDispatcher::Initialize(tw.world());
  EXPECT_TRUE(ThreadDispatcher::isInitialized);
  EXPECT_TRUE(ran.empty());  // never run inside a call
  tw.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  tw.Step();
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(ThreadDispatcherTest, InitializingTwiceMakesOneDispatcherThatOutlivesScenes) {
  ThreadDispatcher::Initialize(tw.world());
  ThreadDispatcher::Initialize(tw.world());
  EXPECT_EQ(Dispatchers(), 1);
  tw.LoadSceneText("Scene2", R"({"objects": [{"id": "a", "name": "A"}]})");
  tw.LoadSceneText("Scene3", R"({"objects": []})");
  EXPECT_EQ(Dispatchers(), 1);
  ThreadDispatcher::Enqueue([&] { ran.push_back("after loads"); });
  tw.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"after loads"}));
}

TEST_F(ThreadDispatcherTest, AnActionThatEnqueuesRunsBothInTheSameFrame) {
  ThreadDispatcher::Initialize(tw.world());
  ThreadDispatcher::Enqueue([&] {
    ran.push_back("first");
    // Re-entering Enqueue here needs the recursive lock, which this thread already holds. After
    // "first" the queue is [queued before, second], and after "second" it is [third]. The drain
    // goes on until the queue is empty, so all four run in one step.
    ThreadDispatcher::Enqueue([&] {
      ran.push_back("second");
      ThreadDispatcher::Enqueue([&] { ran.push_back("third"); });
    });
  });
  ThreadDispatcher::Enqueue([&] { ran.push_back("queued before"); });
  tw.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "queued before", "second", "third"}));
}

TEST_F(ThreadDispatcherTest, TheDrainComesAfterTheFramesOrdinaryWork) {
  ThreadDispatcher::Initialize(tw.world());
  tw.LoadSceneText(
      "Scene2",
      R"({"objects": [{"id": "e", "name": "Enqueuer", "components": [{"type": "FrameEnqueuer"}]}]})");
  tw.Object("Enqueuer").GetComponent<FrameEnqueuer>()->ran = &ran;
  // A drain placed before LateUpdate would leave that action for the next frame.
  tw.Step();
  // Both actions of this frame ran in this frame, in the order they were enqueued.
  EXPECT_EQ(ran, (std::vector<std::string>{"from Update", "from LateUpdate"}));
}

TEST_F(ThreadDispatcherTest, TwoThreadsEnqueueingAtOnceLoseNothing) {
  ThreadDispatcher::Initialize(tw.world());
  static constexpr int kEach = 500;
  std::vector<int> order;  // written by the actions, on the main thread only
  std::atomic<int> ready{0};
  auto producer = [&](int thread) {
    ready.fetch_add(1);
    // Each thread spins until both have arrived, so that the two loops overlap instead of running
    // one after the other.
    while (ready.load() < 2) {
    }
    // The value encodes thread and position: thread 1 at i = 7 stores 507, and below 507 / 500
    // gives 1 and 507 % 500 gives 7.
    for (int i = 0; i < kEach; ++i)
      ThreadDispatcher::Enqueue([&order, thread, i] { order.push_back(thread * kEach + i); });
  };
  std::thread one(producer, 0);
  std::thread two(producer, 1);
  one.join();
  two.join();
  tw.Step();
  ASSERT_EQ(order.size(), 2u * kEach);
  // Each thread's actions run in the order that thread enqueued them.
  int next[2] = {0, 0};
  for (int v : order) {
    const int thread = v / kEach;
    // How the two threads interleave is left open; a lost, repeated or reordered action breaks one
    // thread's count.
    EXPECT_EQ(v % kEach, next[thread]++);
  }
  EXPECT_EQ(next[0], kEach);
  EXPECT_EQ(next[1], kEach);
}

TEST_F(ThreadDispatcherTest, AnEnqueueDuringTheDrainWaitsForTheNextFrame) {
  ThreadDispatcher::Initialize(tw.world());
  std::atomic<bool> started{false};
  std::atomic<bool> enqueued{false};
  std::thread sdk;
  ThreadDispatcher::Enqueue([&] {
    ran.push_back("drain");
    // Waiting on started proves that the thread runs, not that it is already blocked. Either way
    // its action lands after this drain, because the lock is kept until the queue is empty.
    sdk = std::thread([&] {
      started.store(true);
      ThreadDispatcher::Enqueue([&] { ran.push_back("from the SDK"); });
      enqueued.store(true);
    });
    // The SDK thread is on its way into Enqueue while the drain holds the lock.
    while (!started.load()) {
    }
  });
  tw.Step();
  // Joined after the step: inside the action it would deadlock, with the drain holding the lock
  // the thread waits for.
  sdk.join();
  EXPECT_TRUE(enqueued.load());
  EXPECT_EQ(ran, (std::vector<std::string>{"drain"}));
  tw.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"drain", "from the SDK"}));
}

TEST_F(ThreadDispatcherTest, AnIdleFrameDoesNotTakeTheLock) {
  ThreadDispatcher::Initialize(tw.world());
  ThreadDispatcher::Enqueue([&] { ran.push_back("busy"); });
  tw.Step();  // drained: the queue is idle again
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, release = false, timedOut = false;
  std::thread holder([&] {
    // Taken on another thread because the mutex is recursive: held by the main thread, it would
    // not block the main thread's own step.
    std::lock_guard queueLock(monetization::ThreadDispatcherTestAccess::Lock());
    std::unique_lock lock(m);
    holding = true;
    cv.notify_all();
    // Bounds only a failing run, where the frame below would wait on the lock.
    timedOut = !cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
  });
  {
    std::unique_lock lock(m);
    // The frames start once the queue lock is certainly held; otherwise they could finish before
    // the holder took it and prove nothing.
    cv.wait(lock, [&] { return holding; });
  }
  tw.Step(3);  // with the lock held elsewhere
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  // The holder writes timedOut, so it is read after the join. Had a frame waited for the lock, the
  // holder would have given up after ten seconds and set it.
  holder.join();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(ran, (std::vector<std::string>{"busy"}));
}

TEST_F(ThreadDispatcherTest, AFailingActionIsReportedAndTheDrainGoesOn) {
  ThreadDispatcher::Initialize(tw.world());
  for (bool useLogs : {false, true}) {
    SCOPED_TRACE(useLogs ? "logs on" : "logs off");
    // The flag picks the route: with logs on, the failure becomes two OS error lines; with logs
    // off, one report to the second analytics service.
    tw->prefs().SetInt("UseLogs", useLogs ? 1 : 0);
    // Events pile up across the loop, so counts are compared as differences, and errorsBefore is
    // also the index of the first new line.
    const auto errorsBefore = svc().events().Count("os", "LogError");
    const auto reportsBefore = svc().events().Count("second_analytics", "ReportError");
    ThreadDispatcher::Enqueue([] { throw std::runtime_error("boom"); });
    ThreadDispatcher::Enqueue([&] { ran.push_back("after"); });
    tw.Step();
    EXPECT_EQ(ran.back(), "after");
    if (useLogs) {
      const auto lines = svc().events().Entries("os", "LogError");
      ASSERT_EQ(lines.size(), errorsBefore + 2);
      EXPECT_EQ(lines[errorsBefore].args["message"], "Dispatcher : Message = boom");
      EXPECT_EQ(lines[errorsBefore + 1].args["message"], "std::runtime_error: boom");
      EXPECT_EQ(svc().events().Count("second_analytics", "ReportError"), reportsBefore);
    } else {
      const auto reports = svc().events().Entries("second_analytics", "ReportError");
      ASSERT_EQ(reports.size(), reportsBefore + 1);
      EXPECT_EQ(reports.back().args["condition"], "Dispatcher");
      EXPECT_EQ(reports.back().args["message"], "std::runtime_error: boom");
      EXPECT_EQ(svc().events().Count("os", "LogError"), errorsBefore);
    }
  }
  // Something that is not a standard exception is caught too.
  tw->prefs().SetInt("UseLogs", 0);
  ThreadDispatcher::Enqueue([] { throw 7; });
  ThreadDispatcher::Enqueue([&] { ran.push_back("still"); });
  tw.Step();
  EXPECT_EQ(ran.back(), "still");
  EXPECT_EQ(svc().events().Entries("second_analytics", "ReportError").back().args["message"],
            "unknown exception");
}

TEST_F(ThreadDispatcherTest, ADisabledDispatcherKeepsItsQueueForTheNextOne) {
  ThreadDispatcher::Initialize(tw.world());
  auto* first = tw.Object("Thread Dispatcher").GetComponent<ThreadDispatcher>();
  // Disabling clears isInitialized, so the Initialize below makes a second object rather than
  // keeping the first; the disabled one stays alive, hence two.
  first->SetEnabled(false);
  EXPECT_FALSE(ThreadDispatcher::isInitialized);
  ThreadDispatcher::Enqueue([&] { ran.push_back("kept"); });
  tw.Step(2);
  EXPECT_TRUE(ran.empty());

  ThreadDispatcher::Initialize(tw.world());
  EXPECT_TRUE(ThreadDispatcher::isInitialized);
  EXPECT_EQ(Dispatchers(), 2);
  tw.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
}

TEST_F(ThreadDispatcherTest, ANewProgramStartsWithAnEmptyQueue) {
  ThreadDispatcher::Initialize(tw.world());
  ThreadDispatcher::Enqueue([&] { ran.push_back("old"); });
  // Resets the static queue and flag while the world stays, so the fresh Initialize has nothing to
  // drain.
  testing_support::StartNewProgram();
  EXPECT_FALSE(ThreadDispatcher::isInitialized);
  ThreadDispatcher::Initialize(tw.world());
  tw.Step();
  EXPECT_TRUE(ran.empty());
}

}  // namespace
