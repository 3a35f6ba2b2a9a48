// The main-thread dispatcher's cost. An idle drain (empty queue, the common frame) must take
// no lock and allocate nothing: allocations are counted by this program's own global
// allocation functions, and its time is shown beside an uncontended lock and unlock, which
// it must stay well below if it takes no lock. Under load, four SDK-like producer threads
// enqueue while the main thread drains, beside a plain mutex-and-deque queue doing the same.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/allocation_count.h"
#include "monetization/base/thread_dispatcher.h"

namespace monetization {
// Reaches the end-of-frame drain, which the engine otherwise calls.
struct ThreadDispatcherTestAccess {
  static void Drain(ThreadDispatcher& dispatcher) { dispatcher.Drain(); }
};
}  // namespace monetization

namespace {

using monetization::ThreadDispatcher;
using monetization::ThreadDispatcherTestAccess;

constexpr int kProducers = 4;
constexpr int kItemsPerProducer = 25000;
constexpr int kItems = kProducers * kItemsPerProducer;

// A dispatcher component outside any world: the drain itself touches only the static queue
// (its object is needed only to report an action's failure, and these actions never fail).
class DispatcherUnderTest {
 public:
  DispatcherUnderTest() { ThreadDispatcher::Reset(); }
  ~DispatcherUnderTest() { ThreadDispatcher::Reset(); }
  void Drain() { ThreadDispatcherTestAccess::Drain(dispatcher_); }

 private:
  ThreadDispatcher dispatcher_;
};

void IdleDrain(benchmark::State& state) {
  DispatcherUnderTest dispatcher;
  const std::uint64_t before = bench::AllocationsOnThisThread();
  for (auto _ : state) {
    dispatcher.Drain();
    benchmark::ClobberMemory();
  }
  const std::uint64_t made = bench::AllocationsOnThisThread() - before;
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  if (made != 0) state.SkipWithError("an idle drain allocated");
}
BENCHMARK(IdleDrain)->Name("Dispatcher/IdleDrain")->Iterations(500000000);

// The yardsticks: what taking and releasing a free lock costs on this machine, for the
// plain mutex and for the re-entrant kind the dispatcher's queue uses.
template <class Mutex>
void UncontendedLock(benchmark::State& state) {
  Mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
}
BENCHMARK(UncontendedLock<std::mutex>)
    ->Name("Dispatcher/UncontendedMutexLockUnlock")
    ->Iterations(50000000);
BENCHMARK(UncontendedLock<std::recursive_mutex>)
    ->Name("Dispatcher/UncontendedRecursiveMutexLockUnlock")
    ->Iterations(50000000);

// The comparison queue: one plain mutex around a deque, drained under the lock in order.
class PlainQueue {
 public:
  void Enqueue(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
  }
  void Drain() {
    std::lock_guard lock(mutex_);
    while (!queue_.empty()) {
      std::function<void()> action = std::move(queue_.front());
      queue_.pop_front();
      if (action) action();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

// Four producers enqueue their share while this thread drains, as frames would, until every
// action has run. The actions count on the draining thread only.
template <class Enqueue, class Drain>
void RunLoad(benchmark::State& state, Enqueue enqueue, Drain drain) {
  for (auto _ : state) {
    int ran = 0;
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    producers.reserve(kProducers);
    for (int p = 0; p < kProducers; ++p)
      producers.emplace_back([&] {
        while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
        for (int i = 0; i < kItemsPerProducer; ++i) enqueue([&ran] { ++ran; });
      });
    go.store(true, std::memory_order_release);
    while (ran < kItems) {
      drain();
      std::this_thread::yield();
    }
    for (auto& t : producers) t.join();
    benchmark::DoNotOptimize(ran);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void EnqueueAndDrain(benchmark::State& state) {
  DispatcherUnderTest dispatcher;
  RunLoad(
      state, [](std::function<void()> action) { ThreadDispatcher::Enqueue(std::move(action)); },
      [&] { dispatcher.Drain(); });
}
BENCHMARK(EnqueueAndDrain)
    ->Name("Dispatcher/EnqueueAndDrain/4producers")
    ->UseRealTime()
    ->Iterations(250);

void PlainEnqueueAndDrain(benchmark::State& state) {
  PlainQueue queue;
  RunLoad(
      state, [&](std::function<void()> action) { queue.Enqueue(std::move(action)); },
      [&] { queue.Drain(); });
}
BENCHMARK(PlainEnqueueAndDrain)
    ->Name("Dispatcher/PlainMutexDequeEnqueueAndDrain/4producers")
    ->UseRealTime()
    ->Iterations(250);

}  // namespace
