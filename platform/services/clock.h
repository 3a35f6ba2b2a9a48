// The clock the simulated services measure their delays on, and its implementation on the
// engine's time (the virtual clock in headless runs, so every delay is exact).
#pragma once

#include <atomic>
#include <thread>

namespace engine {
class Time;
}

namespace services {

class ServiceClock {
 public:
  virtual ~ServiceClock() = default;
  // Seconds since start on the clock service delays are measured on (real time, unaffected
  // by the game's time scale).
  virtual double Now() const = 0;
  // Game seconds since start, the time stamp of the event log.
  virtual double GameTime() const = 0;
};

// The engine's real time and game time. On the world thread both read the current frame;
// service threads read them as of the last Sync, which the world thread makes every frame
// before the services run, so no thread reads the engine's time while the world writes it.
class EngineClock final : public ServiceClock {
 public:
  // Built on the world thread.
  explicit EngineClock(const engine::Time& time);

  double Now() const override;
  double GameTime() const override;
  void Sync();

 private:
  const engine::Time& time_;
  const std::thread::id worldThread_;
  std::atomic<double> now_;
  std::atomic<double> gameTime_;
};

}  // namespace services
