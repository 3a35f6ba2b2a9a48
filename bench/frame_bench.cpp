// The cost of a frame: one engine frame of a scene with 2,000 components, 200 of which move
// their object every frame, beside a plain loop making the same 200 calls on the same
// components. The engine's frame should cost at most twice the plain loop; the frame's fixed
// cost with no objects is measured beside them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/headless.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"

namespace {

constexpr int kObjects = 1000;  // two components each
constexpr int kMoverEvery = 5;  // every fifth object has a mover: 200 movers
constexpr const char* kScene = "Bench";

// Moves its object a little every frame and wraps round, as a scrolling decoration does.
class Mover : public engine::Component {
 public:
  float step = 0.01f;
  void Update() override {
    auto& p = transform().localPosition;
    p.x += step;
    if (p.x > 8) p.x = -8;
  }
};

// A component with no per-frame hook (most of a scene's components are such).
class Still : public engine::Component {
 public:
  int value = 0;
};

nlohmann::json BenchScene(int objects) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < objects; ++i) {
    nlohmann::json components = nlohmann::json::array();
    if (i % kMoverEvery == 0)
      components.push_back({{"type", "Mover"}, {"step", 0.01 + i * 1e-5}});
    else
      components.push_back({{"type", "Still"}, {"value", i}});
    components.push_back({{"type", "Still"}, {"value", -i}});
    std::string id = "o";
    id += std::to_string(i);
    list.push_back({{"id", id},
                    {"position", {(i % 40) * 0.4 - 8, (i / 40) * 0.4 - 5, 0}},
                    {"components", components}});
  }
  return {{"objects", list}};
}

// A world on the headless backend with the bench scene loaded and started.
class BenchWorld {
 public:
  explicit BenchWorld(int objects) {
    registry_.Add<Mover>("Mover").Field("step", &Mover::step);
    registry_.Add<Still>("Still").Field("value", &Still::value);
    // A data folder that is never written: nothing here sets a preference.
    const auto data = std::filesystem::temp_directory_path() / "dovrenna-bench-unused";
    world_ = std::make_unique<engine::World>(registry_, resources_, backend_,
                                             engine::WorldOptions{data, 1});
    world_->scenes().AddScene(kScene, BenchScene(objects));
    world_->scenes().LoadScene(kScene);
    world_->Frame();  // loads the scene and runs Start
    for (const auto& o : world_->objects())
      for (const auto& c : o->components())
        if (dynamic_cast<Mover*>(c.get())) movers_.push_back(c.get());
  }
  engine::World& world() { return *world_; }
  const std::vector<engine::Component*>& movers() const { return movers_; }

 private:
  engine::Registry registry_;
  engine::Resources resources_;
  backend::HeadlessBackend backend_;
  std::unique_ptr<engine::World> world_;
  std::vector<engine::Component*> movers_;
};

void EngineFrame(benchmark::State& state) {
  BenchWorld bench(kObjects);
  if (bench.movers().size() != kObjects / kMoverEvery) state.SkipWithError("scene not built");
  for (auto _ : state) bench.world().Frame();
  state.counters["movers"] = static_cast<double>(bench.movers().size());
}
BENCHMARK(EngineFrame);

void PlainLoop(benchmark::State& state) {
  BenchWorld bench(kObjects);
  const std::vector<engine::Component*> movers = bench.movers();
  for (auto _ : state) {
    for (auto* m : movers) m->Update();
    benchmark::ClobberMemory();
  }
  state.counters["movers"] = static_cast<double>(movers.size());
}
BENCHMARK(PlainLoop);

// The frame's fixed cost: no objects at all.
void EmptyFrame(benchmark::State& state) {
  BenchWorld bench(0);
  for (auto _ : state) bench.world().Frame();
}
BENCHMARK(EmptyFrame);

}  // namespace

BENCHMARK_MAIN();
