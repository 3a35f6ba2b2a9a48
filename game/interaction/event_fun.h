// Step actions that animation events and buttons call by name: show and hide sprites, reveal
// the next of a row of sprites, fade sprites in, move objects, play animator states and
// sounds, store a progress flag and leave the scene.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Animator;
class AudioSource;
class Button;
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

namespace game {

class EventFun : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> listofbc_true;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofsp_true;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofsp_false;
  // Revealed one per milk_fun, in order.
  std::vector<engine::Ref<engine::SpriteRenderer>> listofsp_count;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofalpha_inc;
  std::vector<engine::Ref<engine::Button>> listofbtn_true;
  std::vector<engine::Ref<engine::GameObject>> listofobj_false;
  std::vector<engine::Ref<engine::GameObject>> listofobj_true;
  std::vector<engine::Ref<engine::Animator>> listofanime_true;
  std::vector<engine::Ref<engine::Animator>> listofanime_false;
  std::vector<engine::Ref<engine::AudioSource>> listofaudio;
  engine::Ref<engine::GameObject> listofmove_obj;
  engine::Ref<engine::GameObject> listofmove_obj2;
  engine::Vector2 move_distance;
  engine::Vector2 move_distance2;
  bool obj_flag = false;
  engine::Ref<engine::GameObject> obj_anime;
  engine::Ref<engine::GameObject> char_posobj;
  // Local position for char_posobj; a y of 0 leaves it where it is.
  engine::Vector2 pos;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofovenhand_false;
  // Index of the next sprite of listofsp_count; shared by every EventFun of the scene.
  static int& count(engine::World& world);
  engine::Ref<engine::ParticleSystem> nxt_particle;
  // Scene opened directly by oven_nxt.
  std::string scene_name;
  std::string preference_name;
  std::vector<engine::Ref<engine::SpriteRenderer>> listofsp_nxtfalse;
  engine::Ref<engine::AudioSource> iCanSmallDeli;

  static constexpr float kOvenDelay = 2.0f;
  static constexpr float kFadeWait = 0.08f;
  static constexpr float kFadeStep = 0.005f;

  // Every EventFun restarts the count, so each scene reveals from its first sprite.
  void Awake() override;
  // oven_nxt opens scene_name, when one is given.
  void SceneTargets(std::vector<std::string>& scenes) const override;

  void pref_storefun();
  void oven_flag(int i);
  void oven_nxt();
  void milk_fun();
  void fade_fun();
  void move_fun();
  void move_fun2();
  void obj_false();
  void char_fun(std::string name);
  void sound_fun();
  void animator_falsefun();
  void nxt_fun();

  // Fades in the renderers of listofalpha_inc one after the other.
  engine::Routine Color_fade();
  // The hand-over of nxt_fun: celebration, then the loading scene towards "Scene3".
  engine::Routine wait_fun();
};

}  // namespace game
