// "Scene5", the oven: the run's cake (body and three batter layers) goes in, the door closes,
// the oven bakes and the cake comes out. The controller gives the four controls their looks;
// the drags, drops and the hand-over are the interaction components of the scene.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/kitchen/slots.h"
#include "platform/engine/object.h"

namespace engine {
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

class Scene5 : public engine::Component {
 public:
  // The slots of `listofthings`, named after the scene's objects. The handlers show and hide
  // the oven's looks and controls, switch its hints, free the next thing to drag and run the
  // oven's animation.
  enum class Thing : std::size_t {
    doorOpen = 0,
    doorStart = 1,
    light = 2,
    doorClosed = 3,
    cakeToDrag = 4,  // the cake: its collider is freed when the door closes and the oven stops
    heat = 5,        // the oven's working animation
    onButton = 6,
    offButton = 7,
    dialOff = 8,
    baking = 9,
    closeHint = 10,
    switchHint = 11,      // shown when the door closes
    switchHintUsed = 12,  // the same hint, hidden when the switch is used
    shine = 13,
    cake = 14,  // the cake's body and its three batter layers, in the run's cake kind
    batter0 = 15,
    batter1 = 16,
    batter2 = 17,
    next = 19,  // the next button
  };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 19> kThings{{
      {Thing::doorOpen, "doorOpen", kitchen::Holds::Object},
      {Thing::doorStart, "doorStart", kitchen::Holds::Object},
      {Thing::light, "light", kitchen::Holds::Object},
      {Thing::doorClosed, "doorClosed", kitchen::Holds::Object},
      {Thing::cakeToDrag, "cake", kitchen::Holds::BoxCollider},
      {Thing::heat, "heat", kitchen::Holds::Animator},
      {Thing::onButton, "onButton", kitchen::Holds::Object},
      {Thing::offButton, "offButton", kitchen::Holds::Object},
      {Thing::dialOff, "dialOff", kitchen::Holds::Object},
      {Thing::baking, "baking", kitchen::Holds::Object},
      {Thing::closeHint, "closeHint", kitchen::Holds::SpriteRenderer},
      {Thing::switchHint, "switchHint", kitchen::Holds::SpriteRenderer},
      {Thing::switchHintUsed, "switchHint", kitchen::Holds::SpriteRenderer},
      {Thing::shine, "shine", kitchen::Holds::SpriteRenderer},
      {Thing::cake, "cake", kitchen::Holds::SpriteRenderer},
      {Thing::batter0, "batter0", kitchen::Holds::SpriteRenderer},
      {Thing::batter1, "batter1", kitchen::Holds::SpriteRenderer},
      {Thing::batter2, "batter2", kitchen::Holds::SpriteRenderer},
      {Thing::next, "next", kitchen::Holds::Button},
  }};

  // By cake kind (Scene1::cake_value).
  std::vector<const engine::Sprite*> listofbody;
  std::vector<const engine::Sprite*> listofmix0;
  std::vector<const engine::Sprite*> listofmix1;
  std::vector<const engine::Sprite*> listofmix2;
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  int value = 0;  // door openings, for the log

  void Awake() override;
  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void door_onbtn();
  void door_offbtn();
  void machine_onbtn();
  void machine_offbtn();

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthings, "listofthings"}; }
};

void RegisterScene5(engine::Registry& registry);

}  // namespace game
