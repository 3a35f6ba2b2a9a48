// The cost of drawing: one frame of the busiest shipped scene (the one of the build list with
// the most objects once loaded) drawn in a hidden window, and the whole frame (engine and
// drawing) beside it; the same for the busiest baking scene ("Selection", "Scene2" to
// "Scene8"), where a child spends the game. Each is measured twice: CPU time of the game's thread
// (the drawing code itself), and of the whole process ("process_time"), where a software renderer's
// worker threads count too; the display server's own work counts in neither. Needs a display (an X
// server, e.g. Xvfb); without one it says so.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/registry.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/window/window_backend.h"

namespace {

constexpr int kSettleFrames = 30;  // frames run before measuring: loading, Start, first tweens
// A fixed count: each repetition opens its own window, and repetitions must agree on it.
constexpr int kFrames = 500;

bool AnyScene(const std::string&) {
  return true;
}
bool BakingScene(const std::string& scene) {
  return scene == "Selection" || (scene.rfind("Scene", 0) == 0 && scene.size() == 6);
}

class DrawBench {
 public:
  // Settles on the busiest scene of the build list among those `candidate` accepts.
  explicit DrawBench(benchmark::State& state,
                     const std::function<bool(const std::string&)>& candidate = AnyScene)
      : data_(std::filesystem::temp_directory_path() /
              ("dovrenna-draw-bench-" + std::to_string(getpid()))),
        resources_(DOVRENNA_SOURCE_ASSETS) {
    app::RegisterAllTypes(registry_);
    window::WindowOptions options;
    options.assets = resources_.root();
    options.hidden = true;
    options.vsync = false;
    options.sound = false;
    try {
      window_ = std::make_unique<window::WindowBackend>(options);
    } catch (const window::WindowError& e) {
      state.SkipWithError((std::string("no window: ") + e.what()).c_str());
      return;
    }
    world_ = std::make_unique<engine::World>(registry_, resources_, *window_,
                                             engine::WorldOptions{data_, 1});
    std::size_t most = 0;
    for (const auto& scene : resources_.settings().buildList) {
      if (!candidate(scene)) continue;
      Settle(scene);
      if (world_->objects().size() > most) {
        most = world_->objects().size();
        scene_ = scene;
      }
    }
    if (scene_.empty()) {
      state.SkipWithError("no such scene in the build list");
      world_.reset();
      return;
    }
    Settle(scene_);
    state.SetLabel(scene_ + ", " + std::to_string(world_->objects().size()) + " objects");
  }
  ~DrawBench() {
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }
  bool ready() const { return world_ != nullptr; }
  engine::World& world() { return *world_; }
  window::WindowBackend& window() { return *window_; }

 private:
  void Settle(const std::string& scene) {
    world_->scenes().LoadScene(scene);
    for (int i = 0; i < kSettleFrames; ++i) world_->Frame();
  }
  std::filesystem::path data_;
  engine::Registry registry_;
  engine::Resources resources_;
  std::unique_ptr<window::WindowBackend> window_;
  std::unique_ptr<engine::World> world_;
  std::string scene_;
};

// Drawing alone: sprites, particles, UI and presenting, as the backend does once a frame.
void DrawBusiestScene(benchmark::State& state) {
  DrawBench bench(state);
  if (!bench.ready()) return;
  for (auto _ : state) bench.window().Draw(bench.world());
}
BENCHMARK(DrawBusiestScene)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(DrawBusiestScene)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames)
    ->MeasureProcessCPUTime();

// A whole frame in the window: the engine's steps with drawing among them.
void WindowFrameBusiestScene(benchmark::State& state) {
  DrawBench bench(state);
  if (!bench.ready()) return;
  for (auto _ : state) bench.world().Frame();
}
BENCHMARK(WindowFrameBusiestScene)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(WindowFrameBusiestScene)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames)
    ->MeasureProcessCPUTime();

// The busiest baking scene, drawn alone and as a whole frame.
void DrawBusiestBakingScene(benchmark::State& state) {
  DrawBench bench(state, BakingScene);
  if (!bench.ready()) return;
  for (auto _ : state) bench.window().Draw(bench.world());
}
BENCHMARK(DrawBusiestBakingScene)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(DrawBusiestBakingScene)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames)
    ->MeasureProcessCPUTime();

void WindowFrameBusiestBakingScene(benchmark::State& state) {
  DrawBench bench(state, BakingScene);
  if (!bench.ready()) return;
  for (auto _ : state) bench.world().Frame();
}
BENCHMARK(WindowFrameBusiestBakingScene)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(WindowFrameBusiestBakingScene)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames)
    ->MeasureProcessCPUTime();

}  // namespace
