// Loading and unloading a scene of 1,000, 8,000 and 32,000 objects: instantiating the objects
// (in groups of a root and three children, every sixteenth inactive), Awake, OnEnable and
// Start, then disabling, destroying and freeing them all. Each object has a sprite renderer
// and two components, every fifth a mover on the Update hook and every tenth a ticker with
// two routines and a repeating invocation. The "per_object" counter is the time per object:
// at 32,000 it should stay within 1.5 times that at 1,000 (a load and an unload linear in
// the scene's size).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_world.h"

namespace {

constexpr const char* kBig = "Big";
constexpr const char* kEmpty = "Empty";

bench::SceneShape Shape(benchmark::State& state) {
  return {.objects = static_cast<int>(state.range(0)),
          .tickerEvery = 10,
          .sprites = true,
          .groupSize = 4,
          .inactiveEvery = 16};
}

// A world holding both scenes, with the empty one loaded.
struct LoadWorld {
  explicit LoadWorld(benchmark::State& state) : world(static_cast<std::size_t>(state.range(0))) {
    world->scenes().AddScene(kBig, bench::BuildScene(Shape(state)));
    world->scenes().AddScene(kEmpty, {{"objects", nlohmann::json::array()}});
    world->scenes().Document(kBig);  // parsed once, outside the measurement
    world.Load(kEmpty);
  }
  bench::World<> world;
};

void PerObject(benchmark::State& state) {
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The frame that applies the load: the objects are made, woken, enabled and started.
void SceneLoad(benchmark::State& state) {
  LoadWorld w(state);
  for (auto _ : state) {
    w.world.Load(kBig);
    state.PauseTiming();
    if (w.world->objects().size() != static_cast<std::size_t>(state.range(0)))
      state.SkipWithError("the scene did not load");
    w.world.Load(kEmpty);
    state.ResumeTiming();
  }
  PerObject(state);
}
BENCHMARK(SceneLoad)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(SceneLoad)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(SceneLoad)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The frame that applies the load of an empty scene: every object is disabled, destroyed
// and freed.
void SceneUnload(benchmark::State& state) {
  LoadWorld w(state);
  for (auto _ : state) {
    state.PauseTiming();
    w.world.Load(kBig);
    state.ResumeTiming();
    w.world.Load(kEmpty);
  }
  if (!w.world->objects().empty()) state.SkipWithError("the scene did not unload");
  PerObject(state);
}
BENCHMARK(SceneUnload)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(SceneUnload)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(SceneUnload)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
