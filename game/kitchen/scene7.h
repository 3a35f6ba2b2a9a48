// "Scene7", the packing: the decorated cake is shown layer by layer, a box design is picked,
// confirmed and closed in two steps, then two gifts are picked from two scrolling panels. The
// three picks go on to the finale. `Scene7` runs the box, `scrollPanel` the gifts and the way
// on to "Scene8".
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

// Scene7's counts, waits and places.
struct Scene7Plan {
  float handDelay = 1.7f;  // from the start to the design panel's hint
  int closingSteps = 2;    // the steps that close the box
};

class Scene7 : public engine::Component {
 public:
  using Sprites = std::vector<const engine::Sprite*>;

  // The slots of `listofthings`, named after the scene's objects.
  enum class Thing : std::size_t {
    closeLeft = 0,  // the two closing steps' buttons, hidden by their step
    closeRight = 1,
    flapLeftClosed = 2,  // the flaps shown closed by the steps (listofbox5, 6)
    flapRightClosed = 3,
    flapLeftOpen = 4,  // the flaps hidden by them (listofbox2, 1)
    flapRightOpen = 5,
    boxClosed = 6,    // the box once both steps are done (listofbox3)
    designPanel = 7,  // the box designs, hidden on confirmation
    boxBack = 8,      // the box (listofbox0)
    ok = 9,           // the confirm button, shown when a design is picked
    glow = 10,        // shown while a design is picked and not yet confirmed
    cakeGroup = 11,   // the cake to drag into the box: its collider opens on confirmation
    cakeHint = 12,    // its hint, shown on confirmation
    giftPanel1 = 13,  // shown with the closed box
    designHint = 14,  // the design panel's hint
  };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 15> kThings{{
      {Thing::closeLeft, "closeLeft", kitchen::Holds::Object},
      {Thing::closeRight, "closeRight", kitchen::Holds::Object},
      {Thing::flapLeftClosed, "flapLeftClosed", kitchen::Holds::SpriteRenderer},
      {Thing::flapRightClosed, "flapRightClosed", kitchen::Holds::SpriteRenderer},
      {Thing::flapLeftOpen, "flapLeftOpen", kitchen::Holds::SpriteRenderer},
      {Thing::flapRightOpen, "flapRightOpen", kitchen::Holds::SpriteRenderer},
      {Thing::boxClosed, "boxClosed", kitchen::Holds::SpriteRenderer},
      {Thing::designPanel, "designPanel", kitchen::Holds::Object},
      {Thing::boxBack, "boxBack", kitchen::Holds::SpriteRenderer},
      {Thing::ok, "ok", kitchen::Holds::Object},
      {Thing::glow, "glow", kitchen::Holds::SpriteRenderer},
      {Thing::cakeGroup, "cakeGroup", kitchen::Holds::BoxCollider},
      {Thing::cakeHint, "cakeHint", kitchen::Holds::SpriteRenderer},
      {Thing::giftPanel1, "giftPanel1", kitchen::Holds::Object},
      {Thing::designHint, "designHint", kitchen::Holds::SpriteRenderer},
  }};
  // The two closing steps, as `box_btn` numbers them.
  enum ClosingStep : int { kLeftFlap = 0, kRightFlap = 1 };

  // The slots of `listofcakeobj`: the decorated cake's layers, as the decoration hands them
  // over (Scene6::moveobj, in the same order).
  enum class CakeLayer : std::size_t {
    layerCake = 0,
    layerShape = 1,
    layerDeco = 2,
    layerCream = 3
  };
  static constexpr std::array<kitchen::SlotSpec<CakeLayer>, 4> kCakeLayers{{
      {CakeLayer::layerCake, "layerCake", kitchen::Holds::SpriteRenderer},
      {CakeLayer::layerShape, "layerShape", kitchen::Holds::SpriteRenderer},
      {CakeLayer::layerDeco, "layerDeco", kitchen::Holds::SpriteRenderer},
      {CakeLayer::layerCream, "layerCream", kitchen::Holds::SpriteRenderer},
  }};

  static constexpr Scene7Plan kPlan{};

  std::vector<engine::Ref<engine::GameObject>> listofcakeobj;
  // One picture per box design in each: the box (boxBack), the parts the closing steps hide
  // (flapRightOpen, flapLeftOpen), the closed box (boxClosed), the finished box for the
  // finale, the parts the closing steps show (flapLeftClosed, flapRightClosed).
  Sprites listofbox0, listofbox1, listofbox2, listofbox3, listofbox4, listofbox5, listofbox6;
  std::vector<engine::Ref<engine::GameObject>> listofthings;

  // Kept by the run: the last picked design, the closing steps done.
  static int& value(engine::World& world);
  static int& count(engine::World& world);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void btn_click(int val);
  void ok_btn();
  void box_btn(int val);
  void wait_hand();

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthings, "listofthings"}; }
  void Draw(Thing slot, const Sprites& list, const char* field, int design);
};

class scrollPanel : public engine::Component {
 public:
  // The slots of `listofthings`: the picked option's picture, what shows with it, and the
  // look of a pick not yet confirmed.
  enum class Thing : std::size_t { giftShown = 0, giftSparkle = 1, giftRing = 2 };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 3> kThings{{
      {Thing::giftShown, "giftShown", kitchen::Holds::SpriteRenderer},
      {Thing::giftSparkle, "giftSparkle", kitchen::Holds::Object},
      {Thing::giftRing, "giftRing", kitchen::Holds::SpriteRenderer},
  }};
  // The slots of `listofscrolbar`, one a packing choice (`count`): the box designs, then the
  // two gift panels.
  enum class Panel : std::size_t { designPanel = 0, giftPanel1 = 1, giftPanel2 = 2 };
  static constexpr std::array<kitchen::SlotSpec<Panel>, 3> kPanels{{
      {Panel::designPanel, "designPanel", kitchen::Holds::Object},
      {Panel::giftPanel1, "giftPanel1", kitchen::Holds::Object},
      {Panel::giftPanel2, "giftPanel2", kitchen::Holds::Object},
  }};

  std::vector<engine::Ref<engine::GameObject>> listofscrolbar;   // panels, by `count`
  std::vector<engine::Ref<engine::GameObject>> listofbtn;        // options (UI images)
  std::vector<engine::Ref<engine::GameObject>> listofobj_false;  // hidden at every pick
  std::vector<engine::Ref<engine::GameObject>> listofthings;

  // Kept by the run: the finale's pictures (the finished box, then the two gifts) and the
  // next of them to fill. The box's confirmation starts a packing at 1.
  static std::array<const engine::Sprite*, 3>& moveobj(engine::World& world);
  static int& count(engine::World& world);

  static constexpr const char* kFinale = "Scene8";

  void CheckSetup(std::vector<std::string>& problems) const override;
  void SceneTargets(std::vector<std::string>& scenes) const override;

  void btn_click(int val);
  void ok_fun();
  void wait_nxt();

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthings, "listofthings"}; }
  kitchen::Slots<Panel> Panels() const { return {*this, listofscrolbar, "listofscrolbar"}; }
};

void RegisterScene7(engine::Registry& registry);

}  // namespace game
