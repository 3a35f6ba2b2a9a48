// (being written)
#pragma once

namespace engine {

class World;
class Registry;
class Camera;

class Cameras {
 public:
  explicit Cameras(World& world) : world_(world) {}
  void Refresh();
  Camera* main() const { return nullptr; }

 private:
  World& world_;
};

void RegisterCameraTypes(Registry& registry);

}  // namespace engine
