// A test world with the simulated outside services on it, as the program runs: the services
// built from a profile and installed into the world, and taken down before it. The order is
// the contract: the services write to the world, and the world saves its preferences when it
// goes, before a next launch on the same data folder reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/services/event_log.h"
#include "platform/services/profile.h"
#include "platform/services/services.h"
#include "tests/support/harness.h"

namespace testing_support {

struct ServicedWorldOptions {
  services::Profile profile;
  // Asset folder; empty for a world whose scenes and sprites are given in the test.
  std::filesystem::path assets;
  // Data folder; empty for a fresh temporary one, which every launch of the object shares.
  std::filesystem::path dataDir;
  std::uint64_t seed = 1;
  // Component types the test adds next to the engine's (and the game's).
  std::function<void(engine::Registry&)> registerTypes;
  // Where the event log is also written; empty: nowhere.
  std::filesystem::path eventsFile;
  // Turns each launch's world options into those of a fresh program (GameServicedOptions
  // sets it); empty: a world with the engine's types only.
  std::function<TestWorldOptions(TestWorldOptions)> freshProgram;
};

class ServicedWorld {
 public:
  explicit ServicedWorld(ServicedWorldOptions options = {});
  // The services, then the world.
  ~ServicedWorld();
  ServicedWorld(const ServicedWorld&) = delete;
  ServicedWorld& operator=(const ServicedWorld&) = delete;

  // Ends this launch and starts the next on the same data folder, with the same options but
  // services built from `profile`. What a test held of the last launch's world or services
  // is left dangling.
  void NextLaunch(services::Profile profile);
  // Takes the services out of the world, which goes on without them.
  void StopServices();

  TestWorld& tw() { return *world_; }
  engine::World& world() { return world_->world(); }
  // Throws after StopServices.
  services::Services& services();
  services::EventLog& events() { return services().events(); }
  const std::filesystem::path& dataDir() const { return dataDir_; }

 private:
  void Launch();
  void End();

  ServicedWorldOptions options_;
  std::unique_ptr<TempFolder> temp_;  // outlives every launch on it
  std::filesystem::path dataDir_;
  std::unique_ptr<TestWorld> world_;
  std::unique_ptr<services::Services> services_;
};

}  // namespace testing_support
