// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class PointerRouter {
 public:
  explicit PointerRouter(World& world) : world_(world) {}
  void Route();

 private:
  World& world_;
};

void RegisterPointerTypes(Registry& registry);

}  // namespace engine
