// "Selection", the cake choice: the run's cake and customer are drawn at random, the customer
// shows the cake in a bubble, and a tap on the bubble bursts it and goes on to "Scene2".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/kitchen/slots.h"
#include "platform/engine/object.h"

namespace engine {
class Registry;
class World;
struct Sprite;
}  // namespace engine

namespace game {

// The draws and the wait before leaving.
struct Scene1Plan {
  int cakeKinds = 5;   // the draw gives 0 to 4: the sixth kind is the decoration's only
  int characters = 2;  // the girl and the boy
  float leaveDelay = 1;
};

class Scene1 : public engine::Component {
 public:
  // The run's picks, read by the later scenes; drawn anew each time this scene starts. Kept
  // by the run.
  static int& cake_value(engine::World& world);  // 0 to 4
  static int& char_value(engine::World& world);  // 0 or 1

  // The slots of `listofthings`, named after the scene's objects.
  enum class Thing : std::size_t {
    bubbleCake = 0,   // the cake in the bubble: gets the run's cake picture
    bubble = 1,       // shown at start
    bubblePulse = 3,  // the bubble again: its pulse stops on the tap
    confetti = 4,     // the burst, after the sparkles
    pop = 5,          // the burst's sounds: the pop, then the chime
    sparkles = 6,
    chime = 7,
  };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 7> kThings{{
      {Thing::bubbleCake, "bubbleCake", kitchen::Holds::SpriteRenderer},
      {Thing::bubble, "bubble", kitchen::Holds::Object},
      {Thing::bubblePulse, "bubble", kitchen::Holds::Object},
      {Thing::confetti, "confetti", kitchen::Holds::ParticleSystem},
      {Thing::pop, "pop", kitchen::Holds::AudioSource},
      {Thing::sparkles, "sparkles", kitchen::Holds::ParticleSystem},
      {Thing::chime, "chime", kitchen::Holds::AudioSource},
  }};

  static constexpr Scene1Plan kPlan{};
  static constexpr int kCakeKinds = kPlan.cakeKinds;
  static constexpr int kCharacters = kPlan.characters;

  std::vector<const engine::Sprite*> listofcake_sp;  // by cake index
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  std::vector<engine::Ref<engine::GameObject>> listofchar;  // by character index

  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void bubble_click();
  void wait_fornxt();

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthings, "listofthings"}; }
};

void RegisterScene1(engine::Registry& registry);

namespace kitchen {

// The scene check of a list of the customers, one for each the draw can give.
void ExpectCharacters(const engine::Component& owner, const ObjectList& list,
                      std::vector<std::string>& problems);

}  // namespace kitchen

}  // namespace game
