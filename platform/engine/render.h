// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class Renderers {
 public:
  explicit Renderers(World& world) : world_(world) {}
  void Draw();

 private:
  World& world_;
};

void RegisterRenderTypes(Registry& registry);

}  // namespace engine
