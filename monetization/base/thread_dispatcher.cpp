// The main-thread dispatcher: the static queue, its lock and empty flag, and the component
// that drains it at the end of every frame.
#include "monetization/base/thread_dispatcher.h"

#include "monetization/base/ad_constants.h"
#include "monetization/base/monetization_logger.h"
#include "platform/services/second_analytics.h"

namespace monetization {

bool ThreadDispatcher::isInitialized = false;
std::queue<ThreadDispatcher::Action> ThreadDispatcher::adEventsQueue;
std::recursive_mutex ThreadDispatcher::adEventsQueueLock;
std::atomic<bool> ThreadDispatcher::adEventsQueueEmpty{true};

void ThreadDispatcher::Initialize(engine::World& world) {
  if (isInitialized) return;
  isInitialized = true;
  // The engine has no editor hierarchy and never saves scenes, so the object needs no hiding
  // flags: it only has to outlive every scene.
  engine::GameObject& object = world.CreateObject("Thread Dispatcher");
  object.AddComponent<ThreadDispatcher>();
  world.DontDestroyOnLoad(object);
}

void ThreadDispatcher::Enqueue(Action action) {
  std::lock_guard lock(adEventsQueueLock);
  adEventsQueue.push(std::move(action));
  adEventsQueueEmpty.store(false, std::memory_order_release);
}

void ThreadDispatcher::Reset() {
  std::queue<Action> dropped;
  {
    std::lock_guard lock(adEventsQueueLock);
    dropped.swap(adEventsQueue);
    adEventsQueueEmpty.store(true, std::memory_order_release);
  }
  isInitialized = false;
}

void ThreadDispatcher::OnEnable() {
  // After all ordinary per-frame work: the world's end-of-frame step.
  drain_ = world().OnEndOfFrame([this] { Drain(); });
}

void ThreadDispatcher::OnDisable() {
  drain_.Reset();
  // The queue keeps what it holds; the next Initialize makes a dispatcher that drains it.
  isInitialized = false;
}

void ThreadDispatcher::Drain() {
  if (adEventsQueueEmpty.load(std::memory_order_acquire)) return;
  std::lock_guard lock(adEventsQueueLock);
  while (!adEventsQueue.empty()) {
    Action action = std::move(adEventsQueue.front());
    adEventsQueue.pop();
    if (action) {
      try {
        action();
      } catch (...) {
        Report(std::current_exception());
      }
    }
    adEventsQueueEmpty.store(true, std::memory_order_release);
  }
}

void ThreadDispatcher::Report(std::exception_ptr error) {
  engine::World& w = world();
  if (AdConstants::UseLogs(w)) {
    MonetizationLogger::LogException(
        w, "Dispatcher : Message = " + MonetizationLogger::Message(error), error);
    return;
  }
  if (auto* analytics = w.service<services::SecondAnalytics>()) {
    analytics->ReportError("Dispatcher", MonetizationLogger::Describe(error));
    return;
  }
  w.log().Error("Dispatcher: no analytics service to report to: " +
                MonetizationLogger::Describe(error));
}

}  // namespace monetization
