// The cost of a frame. One engine frame of a scene where a tenth of the components move their
// object every frame (200 of 2,000, and 2,000 of 20,000), beside a plain loop making the same
// calls on the same components: the engine's frame should cost at most 1.2 times the plain
// loop. The frame's fixed cost with no objects is measured beside them, and the heap
// allocations of an idle frame (nothing made, destroyed or scheduled, but routines waiting,
// invocations repeating, end-of-frame work and the drawing's questions to the engine) are
// counted: there must be none.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/bench_world.h"

namespace {

constexpr const char* kScene = "Bench";

// range(0): objects, two components each, every fifth with a mover.
void EngineFrame(benchmark::State& state) {
  const auto objects = static_cast<int>(state.range(0));
  bench::World<> world;
  world.Load(kScene, bench::BuildScene({.objects = objects}));
  const auto movers = world.ComponentsOf<bench::Mover>();
  if (static_cast<int>(movers.size()) != objects / 5) state.SkipWithError("scene not built");
  for (auto _ : state) world->Frame();
  state.counters["movers"] = static_cast<double>(movers.size());
}
BENCHMARK(EngineFrame)->Arg(1000)->Iterations(1000000);
BENCHMARK(EngineFrame)->Arg(10000)->Iterations(100000);

void PlainLoop(benchmark::State& state) {
  const auto objects = static_cast<int>(state.range(0));
  bench::World<> world;
  world.Load(kScene, bench::BuildScene({.objects = objects}));
  const std::vector<engine::Component*> movers = world.ComponentsOf<bench::Mover>();
  for (auto _ : state) {
    for (auto* m : movers) m->Update();
    benchmark::ClobberMemory();
  }
  state.counters["movers"] = static_cast<double>(movers.size());
}
BENCHMARK(PlainLoop)->Arg(1000)->Iterations(1000000);
BENCHMARK(PlainLoop)->Arg(10000)->Iterations(100000);

// The frame's fixed cost: no objects at all.
void EmptyFrame(benchmark::State& state) {
  bench::World<> world;
  for (auto _ : state) world->Frame();
}
BENCHMARK(EmptyFrame)->Iterations(20000000);

// A frame where nothing is made, destroyed or scheduled: 400 objects with movers, sprites in
// groups, 40 tickers (each with a routine resumed every frame, one waiting an hour and a
// repeating invocation, four of them due every frame), end-of-frame work, a main camera and a
// canvas with a button holding an image and a text; drawing asks for the camera, the sprites'
// order and the UI's order. Allocations are counted over every frame measured.
nlohmann::json IdleScene() {
  nlohmann::json scene = bench::BuildScene(
      {.objects = 400, .tickerEvery = 10, .sprites = true, .groupSize = 4, .inactiveEvery = 16});
  auto& list = scene["objects"];
  list.push_back({{"id", "camera"},
                  {"tag", "MainCamera"},
                  {"components", {{{"type", "Camera"}}}}});
  list.push_back({{"id", "canvas"}, {"components", {{{"type", "Canvas"}}}}});
  list.push_back({{"id", "button"},
                  {"parent", "canvas"},
                  {"components",
                   {{{"type", "RectTransform"}, {"sizeDelta", {200, 80}}},
                    {{"type", "Image"}},
                    {{"type", "Button"}, {"interactable", false}}}}});
  list.push_back({{"id", "label"},
                  {"parent", "button"},
                  {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}, {"text", "Go"}}}}});
  for (int i = 0; i < 4; ++i)
    list.push_back({{"id", bench::ObjectId(100000 + i)},
                    {"components", {{{"type", "Ticker"}, {"rate", 1.0 / 60.0}}}}});
  return scene;
}

void IdleFrameAllocations(benchmark::State& state) {
  bench::World<bench::DrawingHeadless> world;
  world.Load(kScene, IdleScene());
  int endOfFrame = 0;
  const engine::Subscription work = world->OnEndOfFrame([&endOfFrame] { ++endOfFrame; });
  for (int i = 0; i < 10; ++i) world->Frame();  // lists reach their working sizes
  const auto tickers = world.ComponentsOf<bench::Ticker>();
  const auto counted = [&] {
    long n = 0;
    for (auto* t : tickers) n += static_cast<bench::Ticker*>(t)->blinks;
    return n;
  };
  const long blinksBefore = counted();
  const int endOfFrameBefore = endOfFrame;
  const std::uint64_t before = bench::AllocationsOnThisThread();
  for (auto _ : state) world->Frame();
  const std::uint64_t made = bench::AllocationsOnThisThread() - before;
  const auto frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  state.counters["invoked_per_frame"] = static_cast<double>(counted() - blinksBefore) / frames;
  state.counters["drawn"] = static_cast<double>(world.backend().drawn());
  if (endOfFrame - endOfFrameBefore != static_cast<int>(state.iterations()) ||
      counted() == blinksBefore || world.backend().drawn() == 0)
    state.SkipWithError("the idle scene did not run its work");
  else if (made != 0)
    state.SkipWithError("an idle frame allocated");
}
BENCHMARK(IdleFrameAllocations)->Iterations(50000);

}  // namespace

BENCHMARK_MAIN();
