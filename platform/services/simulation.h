// What every simulated service is built with, and the small helpers they share.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>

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
