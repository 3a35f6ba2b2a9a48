// (being written)
#pragma once

namespace engine {

class World;
class Registry;

class Ui {
 public:
  explicit Ui(World& world) : world_(world) {}
  void Layout();

 private:
  World& world_;
};

void RegisterUiTypes(Registry& registry);

}  // namespace engine
