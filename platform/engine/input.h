// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class Input {
 public:
  explicit Input(World& world) : world_(world) {}
  void Sample(const struct RawInput& raw);

 private:
  World& world_;
};

void RegisterInputTypes(Registry& registry);

}  // namespace engine
