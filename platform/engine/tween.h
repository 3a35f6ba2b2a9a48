// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class Tweens {
 public:
  explicit Tweens(World& world) : world_(world) {}
  void Advance();

 private:
  World& world_;
};

void RegisterTweenTypes(Registry& registry);

}  // namespace engine
