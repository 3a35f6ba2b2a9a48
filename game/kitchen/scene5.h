// "Scene5", the oven: the run's cake (body and three batter layers) goes in, the door closes,
// the oven bakes and the cake comes out. The controller gives the four controls their looks;
// the drags, drops and the hand-over are the interaction components of the scene.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

namespace kitchen {
class Slots;
}

class Scene5 : public engine::Component {
 public:
  // By cake kind (Scene1::cake_value).
  std::vector<const engine::Sprite*> listofbody;
  std::vector<const engine::Sprite*> listofmix0;
  std::vector<const engine::Sprite*> listofmix1;
  std::vector<const engine::Sprite*> listofmix2;
  // The scene's parts by slot: 0-3 and 6-9 looks and controls, 4 the next draggable (box
  // collider), 5 the oven's working animation, 10-13 hints and looks (sprite renderers), 14
  // the cake body and 15-17 its batter layers, 19 the next button.
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  int value = 0;  // door openings, for the log

  static constexpr const char* kDonePreference = "s5btn";
  static constexpr float kNextButtonX = 602;

  void Awake() override;
  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void door_onbtn();
  void door_offbtn();
  void machine_onbtn();
  void machine_offbtn();

 private:
  kitchen::Slots Things() const;
  void Show(int slot, bool shown);
  void Renderer(int slot, bool enabled);
  void Collider(int slot, bool enabled);
  void Animator(int slot, bool enabled);
};

void RegisterScene5(engine::Registry& registry);

}  // namespace game
