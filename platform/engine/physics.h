// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class Physics {
 public:
  explicit Physics(World& world) : world_(world) {}
  void FixedStep();

 private:
  World& world_;
};

void RegisterPhysicsTypes(Registry& registry);

}  // namespace engine
