// The test world with the simulated services.
#include "tests/support/serviced_world.h"

#include <stdexcept>
#include <utility>

namespace testing_support {

// Carries one data folder through a series of launches. The constructor settles the folder once,
// and Launch then builds the world before the services that need it. NextLaunch ends the running
// launch completely before it changes the profile and builds the next.
ServicedWorld::ServicedWorld(ServicedWorldOptions options) : options_(std::move(options)) {
  if (options_.dataDir.empty()) {
    temp_ = std::make_unique<TempFolder>();
    dataDir_ = temp_->path();
  } else {
    dataDir_ = options_.dataDir;
  }
  Launch();
}

ServicedWorld::~ServicedWorld() {
  End();
}

void ServicedWorld::NextLaunch(services::Profile profile) {
  End();
  options_.profile = std::move(profile);
  Launch();
}

void ServicedWorld::StopServices() {
  services_.reset();
}

services::Services& ServicedWorld::services() {
  if (!services_) throw std::logic_error("the services of this world were stopped");
  return *services_;
}

void ServicedWorld::Launch() {
  TestWorldOptions world{.registerTypes = options_.registerTypes,
                         .assets = options_.assets,
                         .dataDir = dataDir_,
                         .seed = options_.seed};
  // The hook receives the filled options and its result replaces them, so it must keep dataDir for
  // launches to share the folder.
  if (options_.freshProgram) world = options_.freshProgram(std::move(world));
  world_ = std::make_unique<TestWorld>(std::move(world));
  services_ =
      std::make_unique<services::Services>(world_->world(), options_.profile, options_.eventsFile);
}

// Also works after StopServices, as resetting an empty pointer does nothing.
void ServicedWorld::End() {
  services_.reset();  // their threads end before the world they write to
  world_.reset();     // saves its preferences
}

}  // namespace testing_support
