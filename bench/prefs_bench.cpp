// The frame thread while preferences are saved on a slow disk, whose every flush sleeps
// 50 ms: a component writes a preference each frame and asks for a save every 30 frames (as
// the game does once a grown-up accepts the policy), beside the engine's own autosave. Each
// frame is timed; the longest is reported against the frame's budget at 60 frames a second,
// with the number of flushes the writer finished while the frames ran.
// `Writer` is the store as it is, handing each save to its writer thread; `FrameThreadWaits`
// waits in the frame until the save is on disk, which is what every save cost before.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/engine/backend.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMs = 1000.0 / 60;
constexpr auto kSlowFlush = std::chrono::milliseconds(50);
constexpr int kFrames = 180;  // three seconds, six saves

// The window's kind of clock: a world on it waits for no thread at the end of its frames (a
// headless world waits there for the saves it handed over).
class RealClockBackend final : public engine::Backend {
 public:
  double AdvanceClock() override { return 1.0 / 60; }
  void SampleInput(engine::RawInput& out) override { out = {}; }
  engine::Vector2 ScreenSize() const override { return {1280, 720}; }
  void Draw(engine::World&) override {}
};

class Saver : public engine::Component {
 public:
  bool waitForDisk = false;
  void Update() override {
    auto& prefs = world().prefs();
    prefs.SetInt("Frames", ++frames_);
    if (frames_ % 30 != 0) return;
    prefs.Save();
    if (waitForDisk) prefs.Flush();
  }

 private:
  int frames_ = 0;
};

void SlowDiskFrames(benchmark::State& state, bool waitForDisk) {
  std::string folder = (fs::temp_directory_path() / "dovrenna-prefs-XXXXXX").string();
  if (!::mkdtemp(folder.data())) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::atomic<int> flushes{0};
  double longestMs = 0;
  int overBudget = 0;
  {
    engine::Registry registry;
    registry.Add<Saver>("Saver").Field("waitForDisk", &Saver::waitForDisk);
    engine::Resources resources;
    RealClockBackend backend;
    engine::WorldOptions options{folder, 1};
    options.prefsSync = [&flushes](int fd) {
      std::this_thread::sleep_for(kSlowFlush);
      ++flushes;
      return ::fsync(fd);
    };
    engine::World world(registry, resources, backend, std::move(options));
    world.scenes().AddScene(
        "Saving", {{"objects",
                    {{{"id", "saver"},
                      {"components", {{{"type", "Saver"}, {"waitForDisk", waitForDisk}}}}}}}});
    world.scenes().LoadScene("Saving");
    world.Frame();
    // Frames come at the display's pace, as in the game, so that the writer is in the middle
    // of its slow flushes while frames run; only the frame itself is timed.
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      world.Frame();
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      longestMs = std::max(longestMs, took.count());
      overBudget += took.count() > kBudgetMs;
      next += std::chrono::microseconds(static_cast<long>(kBudgetMs * 1000));
      state.PauseTiming();
      std::this_thread::sleep_until(next);
      state.ResumeTiming();
    }
    state.counters["flushes_during_frames"] = flushes.load();
  }  // quitting waits for the writer
  state.counters["longest_frame_ms"] = longestMs;
  state.counters["budget_ms"] = kBudgetMs;
  state.counters["frames_over_budget"] = overBudget;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

void SlowDiskSave_Writer(benchmark::State& state) {
  SlowDiskFrames(state, false);
}
BENCHMARK(SlowDiskSave_Writer)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void SlowDiskSave_FrameThreadWaits(benchmark::State& state) {
  SlowDiskFrames(state, true);
}
BENCHMARK(SlowDiskSave_FrameThreadWaits)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
