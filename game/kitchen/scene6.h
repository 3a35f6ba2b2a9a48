// "Scene6", the decoration: a shape, a decoration and a cream go on the baked cake, one stage
// after the other. For the first two a dispenser drops onto the cake while the old layer fades
// out and the new one fades in; the cream is put on at once. The finished cake's four layers
// go on to the packing scene.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/kitchen/slots.h"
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

// The stages, the options, and the waits, places and fades of one option's sequence.
struct Scene6Plan {
  int cakeKinds = 6;        // the option lists cover a sixth kind, which the draw never gives
  int options = 6;          // shapes 0-5, decorations 6-11
  float jarDelay = 1.2f;    // from a stage's jar to its panel
  float breakDelay = 1.2f;  // the ad break after the decoration, before the cream
  float loadDelay = 2.5f;   // from the finished cake to the hand-over
  engine::Vector2 creamButtonAt{-373, 149};  // where Btnrext goes for the cream stage
  float creamHolderSeconds = 0.2f;           // the holder slides back to x = 0 for it
  // One option: the dispenser drops and the holder slides under it,
  float dispenserDown = -0.77f;
  float dropSeconds = 0.2f;
  float fadedOut = 1.8f;  // the old layer fades out,
  float putOn = 0.5f;     // the new one is put on, unseen,
  float fadedIn = 2.5f;   // and fades in;
  float raised = 0.5f;    // the dispensers rise,
  float raiseSeconds = 0.2f;
  float slidBack = 0.5f;  // the holder slides back, and the next choice is open
  float backSeconds = 0.3f;
  float fadeOutStep = 0.05f;  // alpha down by this every fadeOutWait s
  float fadeOutWait = 0.01f;
  float fadeInStep = 0.05f;  // alpha up by this every fadeInWait s
  float fadeInWait = 0.1f;
  float fadeTweenSeconds = 2;  // fadein_fun's tween to transparent
};

class Scene6 : public engine::Component {
 public:
  using Sprites = std::vector<const engine::Sprite*>;

  // The slots of `listofthings`, named after the scene's objects.
  enum class Thing : std::size_t {
    holder = 0,      // the cake holder, which slides under the dispenser heads
    shapeLayer = 1,  // the cake's layers: shape, (2: the next button), decoration, the cake,
    next = 2,        // the cream (hidden until a cream is chosen)
    decoLayer = 3,
    cake = 4,
    creamLayer = 5,
    shapeSnd = 6,  // the two stages' sounds
    decoSnd = 7,
    doneBurst = 8,  // the completion burst and its sound
    doneSnd = 9,
  };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 10> kThings{{
      {Thing::holder, "holder", kitchen::Holds::Object},
      {Thing::shapeLayer, "shapeLayer", kitchen::Holds::SpriteRenderer},
      {Thing::next, "next", kitchen::Holds::Button},
      {Thing::decoLayer, "decoLayer", kitchen::Holds::SpriteRenderer},
      {Thing::cake, "cake", kitchen::Holds::SpriteRenderer},
      {Thing::creamLayer, "creamLayer", kitchen::Holds::SpriteRenderer},
      {Thing::shapeSnd, "shapeSnd", kitchen::Holds::AudioSource},
      {Thing::decoSnd, "decoSnd", kitchen::Holds::AudioSource},
      {Thing::doneBurst, "doneBurst", kitchen::Holds::ParticleSystem},
      {Thing::doneSnd, "doneSnd", kitchen::Holds::AudioSource},
  }};
  // The stages, the values of `count`.
  enum Stage : int { kShape = 0, kDecoration = 1, kCream = 2, kDone = 3 };

  // The slots of `listofjar`, one for each stage: the machines of the shape and decoration
  // and the cream jar, animated while they wait.
  enum class Jar : std::size_t { shapeMachine = 0, decoMachine = 1, creamJar = 2 };
  static constexpr std::array<kitchen::SlotSpec<Jar>, 3> kJars{{
      {Jar::shapeMachine, "shapeMachine", kitchen::Holds::Animator},
      {Jar::decoMachine, "decoMachine", kitchen::Holds::Animator},
      {Jar::creamJar, "creamJar", kitchen::Holds::Animator},
  }};

  static constexpr Scene6Plan kPlan{};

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
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  engine::Ref<engine::RectTransform> Btnrext;  // moved when the cream stage begins
  engine::Ref<engine::Button> BackBtn;
  engine::Ref<engine::GameObject> AddIcon;  // optional, hidden at every stage change

  // Kept by the run: the stage (0 shape, 1 decoration, 2 cream, 3 done), which the scene's
  // back button reads too; the option value of the last machine press; the layer the fade
  // routines work on; the finished cake for the packing scene (cake, shape, decoration,
  // cream).
  static int& count(engine::World& world);
  static int& value(engine::World& world);
  static engine::Ref<engine::GameObject>& fadeout_obj(engine::World& world);
  static std::array<const engine::Sprite*, 4>& moveobj(engine::World& world);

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

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthings, "listofthings"}; }
  kitchen::Slots<Jar> Jars() const { return {*this, listofjar, "listofjar"}; }
  const Sprites* ShapesOf(int kind) const;
  const Sprites* DecorationsOf(int kind) const;
  void MoveDispensers(float duration);

  std::array<const engine::Sprite*, 12> arrofshape{};
  engine::Vector3 InitialPosition;
};

void RegisterScene6(engine::Registry& registry);

}  // namespace game
