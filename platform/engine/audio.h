// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class Audio {
 public:
  explicit Audio(World& world) : world_(world) {}
  void Advance();

 private:
  World& world_;
};

void RegisterAudioTypes(Registry& registry);

}  // namespace engine
