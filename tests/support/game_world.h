// A test world with every game component type, and cross-scene statics back at their
// starting values, as at the start of the program.
#pragma once

#include "app/registry.h"
#include "tests/support/harness.h"

namespace testing_support {

inline void RegisterGameTypes(engine::Registry& registry) { app::RegisterAllTypes(registry); }

inline void ResetGameState() { app::ResetAllState(); }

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

}  // namespace testing_support
