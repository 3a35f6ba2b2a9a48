// The services' clock on the engine's time.
#include "platform/services/clock.h"

#include "platform/engine/time.h"

namespace services {

// Whichever thread constructs the clock counts as the world thread from then on; both copies start
// filled, so a service thread can read before the first Sync.
EngineClock::EngineClock(const engine::Time& time)
    : time_(time),
      worldThread_(std::this_thread::get_id()),
      now_(time.realtimeSinceStartup()),
      gameTime_(time.time()) {}

double EngineClock::Now() const {
  if (std::this_thread::get_id() == worldThread_) return time_.realtimeSinceStartup();
  return now_.load(std::memory_order_acquire);
}

double EngineClock::GameTime() const {
  if (std::this_thread::get_id() == worldThread_) return time_.time();
  return gameTime_.load(std::memory_order_acquire);
}

void EngineClock::Sync() {
  // Two separate stores: a service thread reading between them gets the new real time with the
  // previous game time.
  now_.store(time_.realtimeSinceStartup(), std::memory_order_release);
  gameTime_.store(time_.time(), std::memory_order_release);
}

}  // namespace services
