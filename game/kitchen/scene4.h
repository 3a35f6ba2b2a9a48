// "Scene4", the ingredients: `s4btn` runs the fruit choice and opens the milk, butter and egg
// stages one at a time (the drop steps that receive the milk and the butter call it back);
// `Scene4` slides the next tool in at count 6 and out again at count 8.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/kitchen/slots.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class AudioSource;
class BoxCollider;
class ParticleSystem;
class Registry;
class SpriteRenderer;
struct Sprite;
}  // namespace engine

namespace game {

// The pulsing fruit button it stops, and the stages' waits.
struct s4btnPlan {
  const char* pulsingButton = "fruitesObj";
  float piecesWait = 2;           // from the choice to the first piece,
  float pieceStep = 0.2f;         // from piece to piece,
  float milkDelay = 0.45f;        // from the last piece to the milk stage
  float eggGuardRate = 0.1f;      // the eggs are held untakeable this often
  float butterWatchDelay = 0.1f;  // the butter's hint looks for the butter gone
  float butterWatchRate = 0.5f;
};

class s4btn : public engine::Component {
 public:
  // The last fruit chosen, kept by the run.
  static int& value(engine::World& world);

  engine::Ref<engine::GameObject> fruiteObj;  // the fruit choice panel
  engine::Ref<engine::GameObject> fruitebtn;  // the fruit button
  // Their box colliders go off while the fruit is chosen.
  std::vector<engine::Ref<engine::GameObject>> listofbc_false;
  std::vector<engine::Ref<engine::SpriteRenderer>> listoffruite_sp;    // the pieces
  std::vector<const engine::Sprite*> listoffruite_texture;             // a piece per fruit
  std::vector<engine::Ref<engine::ParticleSystem>> listoffruite_par;   // per fruit
  std::vector<const engine::Sprite*> listofsp0, listofsp1, listofsp2;  // per fruit
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  engine::Ref<engine::GameObject> Indicator;  // the milk hint
  engine::Ref<engine::GameObject> ButterIndi;
  engine::Ref<engine::GameObject> EggIndi;
  std::vector<engine::Ref<engine::BoxCollider>> EgBox;  // held off until the egg stage
  engine::Ref<engine::BoxCollider> butterBox;           // gone once the butter is used
  engine::Ref<engine::GameObject> MilkOn;
  engine::Ref<engine::GameObject> Butter;
  std::vector<engine::Ref<engine::GameObject>> Eggs;

  // The slots of `listofthings`, named after the scene's objects: the three pictures drawn
  // for the chosen fruit (from listofsp0, 1 and 2), the choice's sound and the pieces' sound.
  enum class Thing : std::size_t { chosen = 0, fill = 1, splash = 2, yum = 3, ready = 4 };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 5> kThings{{
      {Thing::chosen, "chosen", kitchen::Holds::SpriteRenderer},
      {Thing::fill, "fill", kitchen::Holds::SpriteRenderer},
      {Thing::splash, "splash", kitchen::Holds::SpriteRenderer},
      {Thing::yum, "yum", kitchen::Holds::AudioSource},
      {Thing::ready, "ready", kitchen::Holds::AudioSource},
  }};

  static constexpr s4btnPlan kPlan{};

  void CheckSetup(std::vector<std::string>& problems) const override;
  void LookedUpNames(std::vector<std::string>& names) const override;

  void fruite_btn();
  void btn_fun(int val);
  void ActiveMalikAndIndi();
  void ButterAndIndi();
  void ActiveEggAndIndi();
  void egBoxOff();
  void ShowButterOn();
  void checkIsIndiOff();
  engine::Routine sprite_On();

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthings, "listofthings"}; }
};

// The counts it reacts to and the whisk's slides.
struct Scene4Plan {
  int inCount = 6;
  int outCount = 8;
  float inWait = 2;  // from the count to the slide in,
  float inX = 3.38f;
  float inSeconds = 1;
  float soundAfter = 1;  // the sound once it is in
  float outWait = 3;
  float outX = 12.43f;
  float outSeconds = 0.5f;
};

class Scene4 : public engine::Component {
 public:
  // The slots of `listofthing`: the whisk that slides in and out, its sound, the next button.
  enum class Thing : std::size_t { whisk = 0, whoosh = 2, next = 3 };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 3> kThings{{
      {Thing::whisk, "whisk", kitchen::Holds::Object},
      {Thing::whoosh, "whoosh", kitchen::Holds::AudioSource},
      {Thing::next, "next", kitchen::Holds::Object},
  }};

  static constexpr Scene4Plan kPlan{};

  std::vector<engine::Ref<engine::GameObject>> listofthing;

  void Start() override;
  void FixedUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  engine::Routine nxt_thing();
  engine::Routine nxt_thing2();

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthing, "listofthing"}; }
};

void RegisterScene4(engine::Registry& registry);

}  // namespace game
