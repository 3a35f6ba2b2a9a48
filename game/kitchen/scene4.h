// "Scene4", the ingredients: `s4btn` runs the fruit choice and opens the milk, butter and egg
// stages one at a time (the drop steps that receive the milk and the butter call it back);
// `Scene4` slides the next tool in at count 6 and out again at count 8.
#pragma once

#include <string>
#include <vector>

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

class s4btn : public engine::Component {
 public:
  // The last fruit chosen.
  static inline int value = 0;

  engine::Ref<engine::GameObject> fruiteObj;  // the fruit choice panel
  engine::Ref<engine::GameObject> fruitebtn;  // the fruit button
  // Their box colliders go off while the fruit is chosen.
  std::vector<engine::Ref<engine::GameObject>> listofbc_false;
  std::vector<engine::Ref<engine::SpriteRenderer>> listoffruite_sp;    // the pieces
  std::vector<const engine::Sprite*> listoffruite_texture;             // a piece per fruit
  std::vector<engine::Ref<engine::ParticleSystem>> listoffruite_par;   // per fruit
  std::vector<const engine::Sprite*> listofsp0, listofsp1, listofsp2;  // per fruit
  // 0, 1, 2 sprite renderers redrawn for the fruit, 3 the choice sound, 4 the pieces' sound.
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  engine::Ref<engine::GameObject> Indicator;  // the milk hint
  engine::Ref<engine::GameObject> ButterIndi;
  engine::Ref<engine::GameObject> EggIndi;
  std::vector<engine::Ref<engine::BoxCollider>> EgBox;  // held off until the egg stage
  engine::Ref<engine::BoxCollider> butterBox;           // gone once the butter is used
  engine::Ref<engine::GameObject> MilkOn;
  engine::Ref<engine::GameObject> Butter;
  std::vector<engine::Ref<engine::GameObject>> Eggs;

  static constexpr const char* kPulsingButton = "fruitesObj";
  static constexpr float kPiecesWait = 2;
  static constexpr float kPieceStep = 0.2f;
  static constexpr float kMilkDelay = 0.45f;
  static constexpr float kEggGuardRate = 0.1f;
  static constexpr float kButterWatchDelay = 0.1f;
  static constexpr float kButterWatchRate = 0.5f;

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
};

class Scene4 : public engine::Component {
 public:
  // 0 the object that slides in and out, 2 its sound, 3 the next button.
  std::vector<engine::Ref<engine::GameObject>> listofthing;

  static constexpr int kInCount = 6;
  static constexpr int kOutCount = 8;
  static constexpr float kInX = 3.38f;
  static constexpr float kOutX = 12.43f;

  void Start() override;
  void FixedUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  engine::Routine nxt_thing();
  engine::Routine nxt_thing2();
};

void RegisterScene4(engine::Registry& registry);

}  // namespace game
