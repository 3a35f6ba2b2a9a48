// "Scene3", the shaping machine: the cake's base rides in on the wheeled carrier, the player
// switches the machine on and off, and the carrier rolls out before the game goes on to
// "Scene5".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/kitchen/slots.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Animator;
class Button;
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

// The carrier's ride and the closing routine's waits.
struct Scene3Plan {
  float arriveX = 7.92f;  // under the machine
  float leaveX = 15.85f;  // out of the picture
  float rollSeconds = 3;
  float offToRolling = 1;    // after the machine-off press: the carrier rolls on,
  float rollingToDone = 2;   // the scene celebrates,
  float doneToLeave = 1.5f;  // and goes on to the next
};

class Scene3 : public engine::Component {
 public:
  // The slots of `listofthings`, named after the scene's objects.
  enum class Thing : std::size_t {
    onBtn = 0,   // switches the machine on: clickable once the carrier has arrived
    offBtn = 1,  // switches it off: shown while the machine works
    gear = 2,    // the machine's moving parts (animators)
    press = 3,
    carrier = 4,  // rolls in and out along local x
    base = 5,     // the cake's base and shape, in the run's cake kind
    shape = 6,
    onHand = 7,    // the hint on the machine-on button
    sparkles = 8,  // the machine working
    flour = 9,
    rolling = 10,  // the carrier's rolling sound
    done = 11,     // the completion burst and its sound
    next = 12,     // the next button
    jingle = 13,
  };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 14> kThings{{
      {Thing::onBtn, "onBtn", kitchen::Holds::Button},
      {Thing::offBtn, "offBtn", kitchen::Holds::Button},
      {Thing::gear, "gear", kitchen::Holds::Animator},
      {Thing::press, "press", kitchen::Holds::Animator},
      {Thing::carrier, "carrier", kitchen::Holds::Object},
      {Thing::base, "base", kitchen::Holds::SpriteRenderer},
      {Thing::shape, "shape", kitchen::Holds::SpriteRenderer},
      {Thing::onHand, "onHand", kitchen::Holds::SpriteRenderer},
      {Thing::sparkles, "sparkles", kitchen::Holds::ParticleSystem},
      {Thing::flour, "flour", kitchen::Holds::ParticleSystem},
      {Thing::rolling, "rolling", kitchen::Holds::AudioSource},
      {Thing::done, "done", kitchen::Holds::ParticleSystem},
      {Thing::next, "next", kitchen::Holds::Object},
      {Thing::jingle, "jingle", kitchen::Holds::AudioSource},
  }};

  static constexpr Scene3Plan kPlan{};

  std::vector<const engine::Sprite*> listofcakeshape;  // by Scene1::cake_value
  std::vector<const engine::Sprite*> listofcakebase;   // by Scene1::cake_value
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  std::vector<engine::Ref<engine::Animator>> listofwheel;
  engine::Ref<engine::Button> backBtn;
  engine::Ref<engine::Button> NextBtn;

  void Awake() override;
  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void machineon_fun();
  void machineoff_fun();
  void move_complete();
  engine::Routine wait_move();

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthings, "listofthings"}; }
  void Wheels(bool turning);
};

void RegisterScene3(engine::Registry& registry);

}  // namespace game
