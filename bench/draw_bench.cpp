// The cost of drawing in the window, in a hidden window, and the unit it is counted in:
//   DrawFullScreenPicture   one full-screen picture (the home page's backdrop on a canvas),
//                           drawn afresh every frame: the unit "one full-screen fill"
//   DrawBusiestScene        the busiest shipped scene (the one of the build list with the most
//                           objects once loaded) frame after frame as the game shows it: the
//                           game's frame runs between two draws (untimed), so each draw shows
//                           what that frame changed
//   DrawBusiestSceneAfresh  the same scene drawn wholly afresh every frame, as on the frame it
//                           opens
//   WindowFrameBusiestScene the whole frame, engine and drawing
// and the same three for the busiest baking scene ("Selection", "Scene2" to "Scene8"), where a
// child spends the game. A scene's cost in full-screen fills is its time over
// DrawFullScreenPicture's. "Afresh" changes the camera's background colour every frame (between
// two colours a step apart), which the window cannot leave out of any part of the screen.
//
// Each is measured twice: CPU time of the game's thread (the drawing code itself), and of the
// whole process ("process_time"), where a software renderer's worker threads count too; the
// display server's own work counts in neither. Every benchmark runs a fixed number of frames,
// so that interleaved repetitions agree on it. Needs a display (an X server, e.g. Xvfb);
// without one it says so.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/registry.h"
#include "platform/engine/camera.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/window/window_backend.h"

namespace {

constexpr int kSettleFrames = 30;  // frames run before measuring: loading, Start, first tweens
constexpr int kFrames = 500;
constexpr const char* kPictureScene = "BenchFullScreenPicture";
constexpr const char* kPictureSprite = "HomeBackground";

bool AnyScene(const std::string&) {
  return true;
}
bool BakingScene(const std::string& scene) {
  return scene == "Selection" || (scene.rfind("Scene", 0) == 0 && scene.size() == 6);
}
bool NoScene(const std::string&) {
  return false;
}

// The window as the world's backend, whose drawing can be held back: the game's frames between
// two measured draws run without drawing.
class GatedWindow final : public engine::Backend {
 public:
  explicit GatedWindow(window::WindowBackend& window) : window_(window) {}
  double AdvanceClock() override { return window_.AdvanceClock(); }
  void SampleInput(engine::RawInput& out) override { window_.SampleInput(out); }
  engine::Vector2 ScreenSize() const override { return window_.ScreenSize(); }
  void Draw(engine::World& world) override {
    if (drawing) window_.Draw(world);
  }
  bool drawing = true;

 private:
  window::WindowBackend& window_;
};

class DrawBench {
 public:
  // Settles on the busiest scene of the build list among those `candidate` accepts, or on
  // `scene` when it is given.
  DrawBench(benchmark::State& state, const std::function<bool(const std::string&)>& candidate,
            const std::string& scene = {}, nlohmann::json document = {})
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
    gate_ = std::make_unique<GatedWindow>(*window_);
    world_ = std::make_unique<engine::World>(registry_, resources_, *gate_,
                                             engine::WorldOptions{data_, 1});
    if (!document.is_null()) world_->scenes().AddScene(scene, std::move(document));
    scene_ = scene;
    std::size_t most = 0;
    for (const auto& name : resources_.settings().buildList) {
      if (!candidate(name)) continue;
      Settle(name);
      if (world_->objects().size() > most) {
        most = world_->objects().size();
        scene_ = name;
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

  // The game's next frame, without drawing it (not measured).
  void NextFrame(benchmark::State& state) {
    state.PauseTiming();
    gate_->drawing = false;
    world_->Frame();
    gate_->drawing = true;
    state.ResumeTiming();
  }
  // The camera's background a step brighter or darker than the frame before.
  void ChangeEverything() {
    if (engine::Camera* camera = world_->mainCamera()) {
      flip_ = !flip_;
      camera->backgroundColor.r = flip_ ? 0.5f : 0.5f + 1 / 255.0f;
    }
  }

 private:
  void Settle(const std::string& scene) {
    world_->scenes().LoadScene(scene);
    for (int i = 0; i < kSettleFrames; ++i) world_->Frame();
  }
  std::filesystem::path data_;
  engine::Registry registry_;
  engine::Resources resources_;
  std::unique_ptr<window::WindowBackend> window_;
  std::unique_ptr<GatedWindow> gate_;
  std::unique_ptr<engine::World> world_;
  std::string scene_;
  bool flip_ = false;
};

// A camera and a root canvas with one image over the whole screen.
nlohmann::json PictureScene() {
  return {{"objects",
           {{{"id", "camera"},
             {"tag", "MainCamera"},
             {"position", {0, 0, -10}},
             {"components", {{{"type", "Camera"}, {"orthographicSize", 3.6}}}}},
            {{"id", "canvas"},
             {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}}}},
            {{"id", "picture"},
             {"parent", "canvas"},
             {"components",
              {{{"type", "RectTransform"},
                {"anchorMin", {0, 0}},
                {"anchorMax", {1, 1}},
                {"sizeDelta", {0, 0}}},
               {{"type", "Image"}, {"sprite", kPictureSprite}}}}}}}};
}

void DrawFullScreenPicture(benchmark::State& state) {
  DrawBench bench(state, NoScene, kPictureScene, PictureScene());
  if (!bench.ready()) return;
  for (auto _ : state) {
    bench.ChangeEverything();
    bench.window().Draw(bench.world());
  }
}

// Drawing as the game shows the scene: sprites, particles, UI and presenting, once a frame.
void DrawScene(benchmark::State& state, const std::function<bool(const std::string&)>& which) {
  DrawBench bench(state, which);
  if (!bench.ready()) return;
  for (auto _ : state) {
    bench.NextFrame(state);
    bench.window().Draw(bench.world());
  }
}

void DrawSceneAfresh(benchmark::State& state,
                     const std::function<bool(const std::string&)>& which) {
  DrawBench bench(state, which);
  if (!bench.ready()) return;
  for (auto _ : state) {
    bench.NextFrame(state);
    bench.ChangeEverything();
    bench.window().Draw(bench.world());
  }
}

// A whole frame in the window: the engine's steps with drawing among them.
void WindowFrame(benchmark::State& state, const std::function<bool(const std::string&)>& which) {
  DrawBench bench(state, which);
  if (!bench.ready()) return;
  for (auto _ : state) bench.world().Frame();
}

void DrawBusiestScene(benchmark::State& state) {
  DrawScene(state, AnyScene);
}
void DrawBusiestSceneAfresh(benchmark::State& state) {
  DrawSceneAfresh(state, AnyScene);
}
void WindowFrameBusiestScene(benchmark::State& state) {
  WindowFrame(state, AnyScene);
}
void DrawBusiestBakingScene(benchmark::State& state) {
  DrawScene(state, BakingScene);
}
void DrawBusiestBakingSceneAfresh(benchmark::State& state) {
  DrawSceneAfresh(state, BakingScene);
}
void WindowFrameBusiestBakingScene(benchmark::State& state) {
  WindowFrame(state, BakingScene);
}

// Each twice: the game's thread, and the whole process.
#define DRAW_BENCHMARK(name)                                                     \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(kFrames);           \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->MeasureProcessCPUTime()

DRAW_BENCHMARK(DrawFullScreenPicture);
DRAW_BENCHMARK(DrawBusiestScene);
DRAW_BENCHMARK(DrawBusiestSceneAfresh);
DRAW_BENCHMARK(WindowFrameBusiestScene);
DRAW_BENCHMARK(DrawBusiestBakingScene);
DRAW_BENCHMARK(DrawBusiestBakingSceneAfresh);
DRAW_BENCHMARK(WindowFrameBusiestBakingScene);

}  // namespace
