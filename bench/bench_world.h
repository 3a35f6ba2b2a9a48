// The worlds the engine benchmarks run: scenes built in memory from a few component types
// (a mover with a per-frame hook, a still one without, a ticker with a routine and a repeating
// invocation), on the headless backend or on one that asks of the engine every frame what
// the window's drawing asks of it.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/headless.h"
#include "platform/engine/camera.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace bench {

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

// Blinks on a repeating invocation and counts frames in a routine, as a hint hand and a
// countdown do: from Start on, it waits every frame and is invoked every `rate` seconds.
class Ticker : public engine::Component {
 public:
  float rate = 1;
  int blinks = 0;
  int frames = 0;
  void Start() override {
    InvokeRepeating("Blink", rate, rate);
    StartRoutine(Count(), "count");
    StartRoutine(Wait(), "wait");
  }
  void Blink() { ++blinks; }
  engine::Routine Count() {
    for (;;) {
      ++frames;
      co_await engine::NextFrame{};
    }
  }
  engine::Routine Wait() {
    for (;;) co_await engine::WaitForSeconds{3600};
  }
};

inline void RegisterBenchTypes(engine::Registry& registry) {
  registry.Add<Mover>("Mover").Field("step", &Mover::step);
  registry.Add<Still>("Still").Field("value", &Still::value);
  registry.Add<Ticker>("Ticker").Field("rate", &Ticker::rate).Op("Blink", &Ticker::Blink);
}

struct SceneShape {
  int objects = 1000;
  int moverEvery = 5;   // every fifth object has a mover
  int tickerEvery = 0;  // 0: no tickers
  bool sprites = false;  // a sprite renderer on every object
  int groupSize = 1;     // objects hang in groups: a root and groupSize - 1 children
  int inactiveEvery = 0;  // 0: every object active
};

// "o12". Appended rather than `"o" + ...`, which GCC 12 at -O3 warns about wrongly.
inline std::string ObjectId(int i) {
  std::string id = "o";
  id += std::to_string(i);
  return id;
}

// Each object holds a mover or a still one, then a still one, and what the shape adds.
inline nlohmann::json BuildScene(const SceneShape& shape) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < shape.objects; ++i) {
    nlohmann::json components = nlohmann::json::array();
    if (i % shape.moverEvery == 0)
      components.push_back({{"type", "Mover"}, {"step", 0.01 + i * 1e-5}});
    else
      components.push_back({{"type", "Still"}, {"value", i}});
    components.push_back({{"type", "Still"}, {"value", -i}});
    if (shape.tickerEvery > 0 && i % shape.tickerEvery == 0)
      components.push_back({{"type", "Ticker"}, {"rate", 0.5 + (i % 7) * 0.25}});
    if (shape.sprites)
      components.push_back(
          {{"type", "SpriteRenderer"}, {"sprite", "Dot"}, {"order", i % 9}, {"sortingLayer",
                                                                               "Default"}});
    nlohmann::json entry = {{"id", ObjectId(i)},
                            {"position", {(i % 40) * 0.4 - 8, (i / 40 % 25) * 0.4 - 5, 0}},
                            {"components", components}};
    if (shape.groupSize > 1 && i % shape.groupSize != 0)
      entry["parent"] = ObjectId(i - i % shape.groupSize);
    if (shape.inactiveEvery > 0 && i % shape.inactiveEvery == shape.inactiveEvery - 1)
      entry["active"] = false;
    list.push_back(std::move(entry));
  }
  return {{"objects", list}};
}

// A world with its own registry, resources (one sprite, "Dot") and backend. The data folder
// is never written: nothing here sets a preference.
template <class Backend = backend::HeadlessBackend>
class World {
 public:
  explicit World(std::size_t maxObjects = 10000) {
    RegisterBenchTypes(registry_);
    engine::Sprite dot;
    dot.name = "Dot";
    dot.sizePixels = {32, 32};
    resources_.AddSprite(dot);
    engine::WorldOptions options{std::filesystem::temp_directory_path() / "dovrenna-bench-unused",
                                 1};
    options.maxObjectsPerDocument = maxObjects;
    world_ = std::make_unique<engine::World>(registry_, resources_, backend_, std::move(options));
  }
  engine::World& operator*() { return *world_; }
  engine::World* operator->() { return world_.get(); }
  Backend& backend() { return backend_; }

  // Loads a scene given in memory and runs the frame that applies the load (and Start).
  void Load(const std::string& name, nlohmann::json document) {
    world_->scenes().AddScene(name, std::move(document));
    Load(name);
  }
  void Load(const std::string& name) {
    world_->scenes().LoadScene(name);
    world_->Frame();
  }
  template <class T>
  std::vector<engine::Component*> ComponentsOf() const {
    std::vector<engine::Component*> out;
    for (const auto& o : world_->objects())
      for (const auto& c : o->components())
        if (dynamic_cast<T*>(c.get())) out.push_back(c.get());
    return out;
  }

 private:
  engine::Registry registry_;
  engine::Resources resources_;
  Backend backend_;
  std::unique_ptr<engine::World> world_;
};

// A headless backend whose drawing step asks the engine what the window's drawing asks of it
// every frame: the main camera, the sprites and particles in drawing order with their
// sorting layers, and the UI's graphics in drawing order.
class DrawingHeadless final : public engine::Backend {
 public:
  double AdvanceClock() override { return 1.0 / 60.0; }
  void SampleInput(engine::RawInput& out) override { out = input_; }
  engine::Vector2 ScreenSize() const override { return {1280, 720}; }
  void Draw(engine::World& world) override {
    drawn_ = 0;
    if (const engine::Camera* camera = world.mainCamera()) drawn_ += camera->depth + 1;
    world.renderers().DrawList(renderers_);
    for (const engine::Renderer* r : renderers_) drawn_ += r->sortingLayerIndex() + 1;
    world.ui().DrawOrder(graphics_);
    for (const auto& g : graphics_) drawn_ += g.greyed ? 2 : 1;
  }
  // What the last drawing step found (so that it cannot be left out).
  long drawn() const { return drawn_; }

 private:
  engine::RawInput input_;
  std::vector<engine::Renderer*> renderers_;
  std::vector<engine::DrawnGraphic> graphics_;
  long drawn_ = 0;
};

}  // namespace bench
