// The main-thread dispatcher. SDK threads hand their callbacks over as parameterless actions
// with Enqueue; the dispatcher component, on the hidden object "Thread Dispatcher" that
// survives scene loads, runs them on the main thread at the end of every frame, after all
// ordinary per-frame work, in the order they were enqueued.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <queue>

#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace monetization {

class ThreadDispatcher : public engine::Component {
 public:
  using Action = std::function<void()>;

  // True while a dispatcher component exists (main thread only).
  static bool isInitialized;

  // Main thread. Makes the dispatcher object once; later calls do nothing while one is there.
  static void Initialize(engine::World& world);
  // Any thread. Appends the action under the queue's lock; never runs it here. An action
  // enqueued by a running action runs in the same drain.
  static void Enqueue(Action action);

  // The queue goes back to empty and the dispatcher to not initialized (a new program).
  static void Reset();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct ThreadDispatcherTestAccess;  // tests hold the lock from another thread

  // The end-of-frame drain. An idle frame reads one atomic flag and takes no lock.
  void Drain();
  void Report(std::exception_ptr error);

  // Created at static initialisation and never replaced. One re-entrant lock guards the
  // queue: the drain holds it throughout, so actions may enqueue.
  static std::queue<Action> adEventsQueue;
  static std::recursive_mutex adEventsQueueLock;
  // The only state read outside the lock (acquire/release).
  static std::atomic<bool> adEventsQueueEmpty;

  engine::Subscription drain_;
};

}  // namespace monetization
