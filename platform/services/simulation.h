// What every simulated service is built with, and the small helpers they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/services/clock.h"
#include "platform/services/event_log.h"
#include "platform/services/overlays.h"

namespace services {

struct SimulationContext {
  const ServiceClock& clock;
  EventLog& events;
  ScreenOverlays& overlays;
  engine::Log& log;
  std::uint64_t seed = 1;  // the run's seed: the same seed gives the same decisions
};

// What a simulation keeps in memory of what it was given (for tests and the window's
// panels): the newest kLength entries, so a long run holds a bounded share of memory. The
// event log's file keeps every call. The owner guards it as it guards the rest of its state.
template <class T>
class History {
 public:
  static constexpr std::size_t kLength = 10000;

  void Add(T item) {
    items_.push_back(std::move(item));
    if (items_.size() > kLength) items_.pop_front();
  }
  void Clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }
  std::vector<T> Items() const { return {items_.begin(), items_.end()}; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::deque<T> items_;
};

// A generator of its own for each service, from the run's seed and the service's name, so
// one service's draws never shift another's.
inline std::mt19937_64 SeededGenerator(std::uint64_t seed, std::string_view service) {
  std::uint64_t salt = 1469598103934665603ULL;  // FNV-1a of the name
  for (char c : service) salt = (salt ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                         static_cast<std::uint32_t>(salt), static_cast<std::uint32_t>(salt >> 32)};
  return std::mt19937_64(sequence);
}

}  // namespace services
