// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class Particles {
 public:
  explicit Particles(World& world) : world_(world) {}
  void Advance();

 private:
  World& world_;
};

void RegisterParticleTypes(Registry& registry);

}  // namespace engine
