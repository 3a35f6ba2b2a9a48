// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class Animators {
 public:
  explicit Animators(World& world) : world_(world) {}
  void Advance();

 private:
  World& world_;
};

void RegisterAnimatorTypes(Registry& registry);

}  // namespace engine
