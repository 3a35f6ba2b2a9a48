// Game worlds on the simulated services. Apart from serviced_world.cpp, so that a test of the
// services alone, which links no game, never pulls in the game's types.
#include <utility>

#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace testing_support {

ServicedWorldOptions GameServicedOptions() {
  return GameServicedOptions(ServicedWorldOptions{});
}

ServicedWorldOptions GameServicedOptions(ServicedWorldOptions options) {
  options.freshProgram = [](TestWorldOptions world) { return GameWorldOptions(std::move(world)); };
  return options;
}

}  // namespace testing_support
