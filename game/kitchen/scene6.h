// "Scene6", the decoration: a shape, a decoration and a cream go on the baked cake, one stage
// after the other. For the first two a dispenser drops onto the cake while the old layer fades
// out and the new one fades in; the cream is put on at once. The finished cake's four layers
// go on to the packing scene.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/flow/scene_state.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Button;
class ParticleSystem;
class RectTransform;
class SpriteRenderer;
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

namespace kitchen {
class Slots;
}

// The stage counter `count` (0 shape, 1 decoration, 2 cream, 3 done) comes from Scene6State,
// which the decoration scene's back button reads.
class Scene6 : public engine::Component, public Scene6State {
 public:
  using Sprites = std::vector<const engine::Sprite*>;

  Sprites listofcake;  // by cake kind
  // Six shape and six decoration options for each cake kind 0 to 5.
  Sprites listofshape0, listofshape1, listofshape2, listofshape3, listofshape4, listofshape5;
  Sprites listofdeco0, listofdeco1, listofdeco2, listofdeco3, listofdeco4, listofdeco5;
  Sprites listofcream;                                       // by cream option
  std::vector<engine::Ref<engine::GameObject>> listofpanel;  // options of stages 0 and 1
  std::vector<engine::Ref<engine::GameObject>> listofjar;    // one per stage, animated
  std::vector<engine::Ref<engine::Button>> listofbtn;        // the option buttons
  // The buttons of rewarded-video locks; an unlock removes its button.
  std::vector<engine::Ref<engine::Button>> RewarBtn;
  // By option value (0-5 shapes, 6-11 decorations): dispenser head, the cake's x under it,
  // the particles of its drop.
  std::vector<engine::Ref<engine::GameObject>> listofmachine_obj;
  std::vector<float> listofcake_pos;
  std::vector<engine::Ref<engine::ParticleSystem>> listofpart;
  // 0 cake holder, 1 shape layer, 2 next button, 3 decoration layer, 4 cake, 5 cream layer,
  // 6 and 7 the two stages' sounds, 8 completion particles, 9 completion sound.
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  engine::Ref<engine::RectTransform> Btnrext;  // moved when the cream stage begins
  engine::Ref<engine::Button> BackBtn;
  engine::Ref<engine::GameObject> AddIcon;  // optional, hidden at every stage change

  // The option value of the last machine press.
  static inline int value = 0;
  // The layer the fade routines work on.
  static inline engine::Ref<engine::GameObject> fadeout_obj;
  // The finished cake for the packing scene: cake, shape, decoration, cream.
  static inline std::array<const engine::Sprite*, 4> moveobj{};

  static constexpr int kOptions = 6;
  static constexpr float kDispenserDown = -0.77f;
  static constexpr float kJarDelay = 1.2f;
  static constexpr float kBreakDelay = 1.2f;
  static constexpr float kLoadDelay = 2.5f;

  void Awake() override;
  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;
  void SceneTargets(std::vector<std::string>& scenes) const override;

  void machine_btn(int val);
  void btn_click(int val);
  void nxt_fun();
  void ResetPosBtnFun();
  void fadein_fun();
  void NextInovek();

  void check_count();
  void wait_jar();
  void wait_load();
  void pos_reset();
  void btn_set(bool flag);
  engine::Routine wait_machine();
  // Fades the layer out (alpha down to 0), and in (up to 1).
  engine::Routine fadeIn_fun();
  engine::Routine fadeOut_fun();

  // The run's twelve options: shapes 0-5, decorations 6-11; empty for an unknown cake kind.
  const std::array<const engine::Sprite*, 12>& options() const { return arrofshape; }

  static void ResetStatics();

 private:
  kitchen::Slots Things() const;
  void Show(int slot, bool shown) const;
  const Sprites* ShapesOf(int kind) const;
  const Sprites* DecorationsOf(int kind) const;
  engine::SpriteRenderer* Layer(int slot) const;
  void PlaySound(int slot) const;
  void StopSound(int slot) const;
  void MoveDispensers(float duration);

  std::array<const engine::Sprite*, 12> arrofshape{};
  engine::Vector3 InitialPosition;
};

void RegisterScene6(engine::Registry& registry);

}  // namespace game
