// Work on threads of its own and the frame: a world on a virtual clock waits at the end of
// every frame for what it handed over (so a headless run cannot depend on the machine's load);
// a world on the real clock never waits for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/backend/headless.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace {

using namespace std::chrono_literals;

// A backend like the window's: the real clock, so nothing is waited for.
class RealClockBackend final : public engine::Backend {
 public:
  double AdvanceClock() override { return 1.0 / 60.0; }
  void SampleInput(engine::RawInput& out) override { out = {}; }
  engine::Vector2 ScreenSize() const override { return {1280, 720}; }
  void Draw(engine::World&) override {}
};

// A job on a thread of its own that ends when `release` is set (or after `longest`).
class Job {
 public:
  Job(std::shared_future<void> release, std::chrono::milliseconds longest)
      : thread_([this, release, longest] {
          release.wait_for(longest);
          done_ = true;
        }) {}
  ~Job() { Wait(); }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }
  bool done() const { return done_; }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(BackgroundWork, AVirtualClockFinishesWhatWasHandedOverBeforeTheNextFrame) {
  testing_support::TestWorld tw;
  std::promise<void> never;
  Job job(never.get_future().share(), 150ms);
  const auto wait = tw->backgroundWork().Subscribe([&] { job.Wait(); });
  tw->Frame();
  EXPECT_TRUE(job.done());
}

TEST(BackgroundWork, TheRealClockNeverWaitsForIt) {
  engine::Registry registry;
  engine::Resources resources;
  RealClockBackend backend;
  testing_support::TempFolder data;
  engine::World world(registry, resources, backend, engine::WorldOptions{data.path(), 1});
  std::promise<void> release;
  // If the frame waited, it would wait the job's whole 5 s and find it done.
  Job job(release.get_future().share(), 5000ms);
  const auto wait = world.backgroundWork().Subscribe([&] { job.Wait(); });
  world.Frame();
  EXPECT_FALSE(job.done());
  release.set_value();
}

// A preference save handed over in a frame (the scene change's, the autosave's) is on disk when
// the next frame begins, however slow the disk.
TEST(BackgroundWork, APreferenceSaveIsWrittenWithinItsFrameOnAVirtualClock) {
  engine::Registry registry;
  engine::Resources resources;
  backend::HeadlessBackend backend;
  testing_support::TempFolder data;
  engine::WorldOptions options{data.path(), 1};
  options.prefsSync = [](int fd) {
    std::this_thread::sleep_for(50ms);
    return ::fsync(fd);
  };
  engine::World world(registry, resources, backend, std::move(options));
  world.prefs().SetInt("Cakes", 3);
  world.prefs().Save();
  world.Frame();
  EXPECT_FALSE(world.prefs().dirty());
  EXPECT_NE(testing_support::ReadText(data.path() / "prefs.json").find("\"Cakes\": 3"),
            std::string::npos);
  // Saves in frames that follow each other are not held back by the writer's rest either.
  world.prefs().SetInt("Cakes", 4);
  world.prefs().Save();
  world.Frame();
  EXPECT_NE(testing_support::ReadText(data.path() / "prefs.json").find("\"Cakes\": 4"),
            std::string::npos);
}

}  // namespace
