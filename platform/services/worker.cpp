// The services' worker threads.
#include "platform/services/worker.h"

#include <chrono>
#include <exception>
#include <vector>

#include "platform/engine/log.h"

namespace services {

ServiceWorker::ServiceWorker(std::string name, engine::Log& log)
    : name_(std::move(name)), log_(log) {
  std::mutex started;
  std::condition_variable ready;
  bool known = false;
  thread_ = std::thread([this, &started, &ready, &known] {
    {
      // Signalled under the lock: the constructor, and with it `ready`, cannot go before.
      std::lock_guard lock(started);
      threadId_ = std::this_thread::get_id();
      known = true;
      ready.notify_one();
    }
    Run();
  });
  std::unique_lock lock(started);
  ready.wait(lock, [&] { return known; });
}

ServiceWorker::~ServiceWorker() {
  Stop();
  // A Stop() made on the service's own thread could not join it: this is the join.
  if (thread_.joinable()) OnWorkerThread() ? thread_.detach() : thread_.join();
}

void ServiceWorker::Post(double due, Task task) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  tasks_.emplace(std::pair{due, nextSeq_++}, std::move(task));
}

void ServiceWorker::PostMain(double due, Task task) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  mainTasks_.emplace(std::pair{due, nextSeq_++}, std::move(task));
}

bool ServiceWorker::HasReleased(const Queue& queue) const {
  for (const auto& [key, task] : queue) {
    if (key.first > released_) return false;
    // Work posted since the last Tick waits for the next one: if that Tick set releasedSeq_ to 3,
    // a callback's new task gets number 3 and is held back, even when already due. Otherwise a
    // task that reposts itself could keep Tick from returning.
    if (key.second < releasedSeq_) return true;
  }
  return false;
}

ServiceWorker::Task ServiceWorker::PopReleased(Queue& queue) {
  for (auto it = queue.begin(); it != queue.end() && it->first.first <= released_; ++it) {
    if (it->first.second < releasedSeq_) {
      Task task = std::move(it->second);
      queue.erase(it);
      return task;
    }
  }
  return {};
}

void ServiceWorker::RunGuarded(Task& task) {
  try {
    task();
  } catch (const std::exception& e) {
    log_.Error(name_ + ": a callback failed: " + e.what());
  } catch (...) {
    log_.Error(name_ + ": a callback failed");
  }
  // The task's captures go here, outside the queue's lock.
  task = nullptr;
}

void ServiceWorker::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopped_ || HasReleased(tasks_); });
    if (stopped_) return;
    Task task = PopReleased(tasks_);
    running_ = true;
    lock.unlock();
    RunGuarded(task);
    lock.lock();
    running_ = false;
    if (!HasReleased(tasks_)) idle_.notify_all();
  }
}

void ServiceWorker::Tick(double now) {
  std::unique_lock lock(mutex_);
  if (stopped_) return;
  // Still busy from an earlier Tick: a stalled callback, already reported; don't wait again.
  const bool stalled = running_;
  released_ = now;
  releasedSeq_ = nextSeq_;
  if (HasReleased(tasks_)) wake_.notify_all();
  bool stalls = false;
  if (!stalled && HasReleased(tasks_)) {
    const auto limit = std::chrono::duration<double>(kStallSeconds);
    stalls = !idle_.wait_for(lock, limit,
                             [this] { return stopped_ || (!running_ && !HasReleased(tasks_)); });
  }
  // Main-thread work runs even after a stall. One of its callbacks may call Stop, hence the test
  // each time round.
  while (!stopped_) {
    Task task = PopReleased(mainTasks_);
    if (!task) break;
    lock.unlock();
    RunGuarded(task);
    lock.lock();
  }
  lock.unlock();
  if (stalls)
    log_.Warning(name_ + ": a callback is still running after " +
                 std::to_string(static_cast<int>(kStallSeconds)) +
                 " s; the game goes on without waiting for it");
}

void ServiceWorker::Stop() {
  Queue dropped, droppedMain;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    dropped.swap(tasks_);
    droppedMain.swap(mainTasks_);
  }
  idle_.notify_all();
  wake_.notify_all();
  if (thread_.joinable() && !OnWorkerThread()) thread_.join();
  // `dropped` goes here: captured callbacks are released with no lock held.
}

}  // namespace services
