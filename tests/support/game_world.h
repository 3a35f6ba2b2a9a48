// A test world with the game's component types, as at the start of the program, alone or with
// the simulated services. The run and the game's other state belong to the world, so a new
// world starts them afresh; only the ads layer keeps process-wide statics (the main-thread
// queue its SDKs answer into, the remote settings read once a process, the flags its SDK
// threads set), which a new program starts empty. "The game" is as much of it as the floor
// under test reaches: each test program links the definitions of its floor (game_types.cpp,
// built once for each floor), the whole program's for the tests that run it.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/harness.h"

namespace testing_support {

struct ServicedWorldOptions;

void RegisterGameTypes(engine::Registry& registry);
// The ads layer's process-wide statics as a new program finds them (when the floor reaches
// the ads).
void StartNewProgram();

// A fresh program: the game's types registered, the ads layer's statics as at start.
inline TestWorldOptions GameWorldOptions(TestWorldOptions options = {}) {
  StartNewProgram();
  auto extra = options.registerTypes;
  options.registerTypes = [extra](engine::Registry& registry) {
    RegisterGameTypes(registry);
    if (extra) extra(registry);
  };
  return options;
}

// The same on the simulated services (serviced_world.h): every launch is a fresh program.
ServicedWorldOptions GameServicedOptions();
ServicedWorldOptions GameServicedOptions(ServicedWorldOptions options);

// The shipped walkthrough of `scene`: the taps and drags --autoplay plays there.
inline nlohmann::json ShippedWalkthrough(const std::string& scene) {
  std::ifstream in(std::string(DOVRENNA_SOURCE_ASSETS) + "/walkthroughs/" + scene + ".json");
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

}  // namespace testing_support
