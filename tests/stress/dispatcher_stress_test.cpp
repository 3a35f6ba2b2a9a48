// The main-thread dispatcher under load: eight SDK threads post a hundred thousand actions each
// while the game plays frames. Every action runs, once, on the main thread, and each thread's
// actions run in the order that thread posted them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "monetization/base/thread_dispatcher.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using monetization::ThreadDispatcher;

constexpr int kThreads = 8;
constexpr int kPostsEach = 100000;

TEST(DispatcherStress, EightThreadsPostingAHundredThousandEachLoseNothingAndKeepTheirOrder) {
  testing_support::ServicedWorld serviced{testing_support::GameServicedOptions()};
  testing_support::TestWorld& tw = serviced.tw();
  ThreadDispatcher::Initialize(tw.world());
  const std::thread::id mainThread = std::this_thread::get_id();

  // Written by the actions only, which all run on the main thread.
  std::vector<int> next(kThreads, 0);
  long long executed = 0, outOfOrder = 0, offMain = 0;
  std::atomic<long long> posted{0};
  std::atomic<int> running{kThreads};

  std::vector<std::thread> sdkThreads;
  for (int t = 0; t < kThreads; ++t)
    sdkThreads.emplace_back([&, t] {
      for (int i = 0; i < kPostsEach; ++i) {
        ThreadDispatcher::Enqueue([&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          if (next[t] != i) ++outOfOrder;
          next[t] = i + 1;
          ++executed;
        });
        ++posted;
      }
      --running;
    });

  // Frames go on while the threads post, and until the last post has been drained.
  long long frames = 0;
  while (running > 0 || executed < posted) {
    tw.Step();
    ++frames;
  }
  for (auto& thread : sdkThreads) thread.join();
  tw.Step();

  EXPECT_EQ(posted, static_cast<long long>(kThreads) * kPostsEach);
  EXPECT_EQ(executed, posted);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(offMain, 0);
  EXPECT_EQ(next, std::vector<int>(kThreads, kPostsEach));
  EXPECT_GT(frames, 1) << "the posts spread over several frames";
}

}  // namespace
