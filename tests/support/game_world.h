// A test world with every game component type, and cross-scene statics back at their
// starting values, as at the start of the program; alone or with the simulated services.
#pragma once

#include <utility>

#include "app/registry.h"
#include "tests/support/harness.h"
#include "tests/support/serviced_world.h"

namespace testing_support {

inline void RegisterGameTypes(engine::Registry& registry) {
  app::RegisterAllTypes(registry);
}

inline void ResetGameState() {
  app::ResetAllState();
}

// A fresh program: statics reset, every game type registered.
inline TestWorldOptions GameWorldOptions(TestWorldOptions options = {}) {
  ResetGameState();
  auto extra = options.registerTypes;
  options.registerTypes = [extra](engine::Registry& registry) {
    RegisterGameTypes(registry);
    if (extra) extra(registry);
  };
  return options;
}

// The same on the simulated services: every launch is a fresh program.
inline ServicedWorldOptions GameServicedOptions(ServicedWorldOptions options = {}) {
  options.freshProgram = [](TestWorldOptions world) { return GameWorldOptions(std::move(world)); };
  return options;
}

}  // namespace testing_support
