// "Scene3", the shaping machine: the cake's base rides in on the wheeled carrier, the player
// switches the machine on and off, and the carrier rolls out before the game goes on to
// "Scene5".
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Animator;
class Button;
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

class Scene3 : public engine::Component {
 public:
  std::vector<const engine::Sprite*> listofcakeshape;  // by Scene1::cake_value
  std::vector<const engine::Sprite*> listofcakebase;   // by Scene1::cake_value
  // The scene's parts by slot: 0/1 the machine-on/off buttons, 2/3 the machine's moving
  // parts (animators), 4 the carrier, 5/6 the cake's base and shape, 7 the hint, 8/9 the
  // machine's particles, 10 the rolling sound, 11 the completion burst, 12 the next button,
  // 13 the completion sound.
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  std::vector<engine::Ref<engine::Animator>> listofwheel;
  engine::Ref<engine::Button> backBtn;
  engine::Ref<engine::Button> NextBtn;

  static constexpr float kArriveX = 7.92f;
  static constexpr float kLeaveX = 15.85f;
  static constexpr float kRollSeconds = 3;

  void Awake() override;
  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void machineon_fun();
  void machineoff_fun();
  void move_complete();
  engine::Routine wait_move();
};

void RegisterScene3(engine::Registry& registry);

}  // namespace game
