// Drop targets: a trigger volume that plays a configured step when a matching object enters.
// Counting steps raise the scene's step counter, which the scene controllers watch.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Animator;
class BoxCollider;
class Button;
class SpriteRenderer;
class ParticleSystem;
class AudioSource;
}  // namespace engine

namespace game {

class Drag;

// What the match compares: carrier name and entering name (ptp), carrier name and entering
// tag (ptt), or both tags (ttt).
enum class TriggerMode : int { ptp = 0, ptt = 1, ttt = 2 };

}  // namespace game

namespace engine {
// Scene files name the match mode "ptp", "ptt" or "ttt" (or give its number).
template <>
struct EnumNames<game::TriggerMode> {
  static constexpr std::array<std::pair<std::string_view, game::TriggerMode>, 3> values{{
      {"ptp", game::TriggerMode::ptp},
      {"ptt", game::TriggerMode::ptt},
      {"ttt", game::TriggerMode::ttt},
  }};
};
}  // namespace engine

namespace game {

class TriggerScript : public engine::Component {
 public:
  // The current scene's step counter, kept by the run: the counting steps raise it; next
  // buttons, hand-overs and the loading overlay put it back to 0.
  static int& val(engine::World& world);

  TriggerMode triggermode = TriggerMode::ptp;
  // What the carrier must be, and the first object handed to the step.
  std::string parent_name;
  // What the entering object must be, and the second object handed to the step.
  std::string child_name;
  std::vector<engine::Ref<engine::GameObject>> listofbc_false;
  std::vector<engine::Ref<Drag>> listofdrag_false;
  std::vector<engine::Ref<engine::Animator>> listofanimator_true;
  std::vector<engine::Ref<engine::BoxCollider>> listofbc_true;
  std::vector<engine::Ref<engine::GameObject>> listofbc_destroy;
  std::vector<engine::Ref<engine::GameObject>> listofsort_nor;
  std::vector<engine::Ref<engine::Animator>> listofRebind_anime;
  std::string anime_name;
  std::vector<engine::Ref<engine::GameObject>> obj_false;
  std::vector<engine::Ref<engine::GameObject>> obj_true;
  std::vector<engine::Ref<engine::Button>> listofbtn_false;
  std::vector<engine::Ref<engine::Button>> listofbtn_true;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofhand_false;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofhand_true;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofalpha_sp;
  std::vector<engine::Ref<engine::GameObject>> listofScale_Stop;
  std::vector<engine::Ref<engine::ParticleSystem>> listofpart;
  std::vector<engine::Ref<engine::ParticleSystem>> listofparticle_stop;
  std::vector<engine::Ref<engine::AudioSource>> listofaudio;
  // Greater than 0: the step counts (val + 1).
  int count = 0;
  // Added to the money counter shown by `machine_txt`; 0 leaves it alone.
  int money_val = 0;
  bool scale_false = false;
  bool move_next = false;
  bool obj_move2 = false;
  bool preference_bool = false;
  engine::Ref<engine::GameObject> move_obj;
  engine::Ref<engine::GameObject> machine_txt;
  engine::Vector2 pos;
  engine::Ref<engine::ParticleSystem> nxt_particle;
  // Not empty: a move_next step hands over to the next scene.
  std::string scene_name;
  std::string preference_name;
  // The mixing-bowl controller, told when the milk and the butter are in.
  engine::Ref<engine::Component> s4Btn;
  engine::Ref<engine::Button> BackBtn;
  engine::Ref<engine::Button> NextBtn;
  engine::Ref<engine::GameObject> IncatorInd;

  static constexpr float kButterDelay = 5.0f;
  static constexpr float kEggDelay = 2.5f;

  void OnTriggerEnter(engine::Collider& other) override;
  // A hand-over step without a scene_name would leave its scene open for ever.
  void CheckSetup(std::vector<std::string>& problems) const override;

  // Opens the butter stage, then the egg stage, of the mixing bowl.
  void CallAferWait();
  void CallAferWait_2();
  // The hand-over: celebration, then the loading scene 5 s after the step.
  engine::Routine wait_fun();

 private:
  bool Matches(const engine::GameObject& entering) const;
  // The whole step, with the objects found under parent_name and child_name.
  void RunStep(engine::GameObject* first, engine::GameObject* second);
  void CallMixingBowl(const char* operation);
  void AddMoney();
};

}  // namespace game
