// The thread a simulated service answers on: a timed queue of callbacks released by the
// world thread's clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace engine {
class Log;
}

namespace services {

// The world thread releases work with Tick once per frame and Tick returns when everything
// released has run, so a headless run delivers every callback in the same frame each time.
class ServiceWorker {
 public:
  using Task = std::function<void()>;

  // A Tick that waits this long (real time) for a callback gives up waiting and says so
  // in the log: a callback that never returns must not freeze the game.
  static constexpr double kStallSeconds = 10;

  // `name` is the service's name in error reports; failures of callbacks go to `log`.
  ServiceWorker(std::string name, engine::Log& log);
  ~ServiceWorker();
  ServiceWorker(const ServiceWorker&) = delete;
  ServiceWorker& operator=(const ServiceWorker&) = delete;

  // Runs `task` on the service's thread at the first Tick at or after `due` that comes
  // after this call. Tasks run in due order, then in the order they were posted.
  void Post(double due, Task task);
  // The same on the world thread, inside Tick (for services that answer on the main thread).
  void PostMain(double due, Task task);

  // World thread, once per frame: releases the work due by `now`, waits until the service's
  // thread has run all of it, then runs the released main-thread work.
  void Tick(double now);

  // Joins the thread; queued work is dropped and later posts are ignored. Idempotent.
  void Stop();

  bool OnWorkerThread() const { return std::this_thread::get_id() == threadId_; }
  std::thread::id threadId() const { return threadId_; }
  const std::string& name() const { return name_; }

 private:
  using Queue = std::map<std::pair<double, std::uint64_t>, Task>;

  void Run();
  bool HasReleased(const Queue& queue) const;
  Task PopReleased(Queue& queue);
  void RunGuarded(Task& task);

  const std::string name_;
  engine::Log& log_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  Queue tasks_;
  Queue mainTasks_;
  std::uint64_t nextSeq_ = 0;
  double released_ = -1;           // clock value of the last Tick
  std::uint64_t releasedSeq_ = 0;  // tasks posted before the last Tick
  bool running_ = false;
  bool stopped_ = false;

  std::thread::id threadId_;
  std::thread thread_;  // last: started once everything above exists
};

}  // namespace services
