// "Scene7", the packing: the decorated cake is shown layer by layer, a box design is picked,
// confirmed and closed in two steps, then two gifts are picked from two scrolling panels. The
// three picks go on to the finale. `Scene7` runs the box, `scrollPanel` the gifts and the way
// on to "Scene8".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

namespace kitchen {
class Slots;
}

class Scene7 : public engine::Component {
 public:
  using Sprites = std::vector<const engine::Sprite*>;

  // The cake's layers: cake, shape, decoration, cream.
  std::vector<engine::Ref<engine::GameObject>> listofcakeobj;
  // One picture per box design in each: 0 the box (slot 8), 1 and 2 the parts the closing
  // steps hide (slots 5 and 4), 3 the closed box (slot 6), 4 the finished box for the finale,
  // 5 and 6 the parts the closing steps show (slots 2 and 3).
  Sprites listofbox0, listofbox1, listofbox2, listofbox3, listofbox4, listofbox5, listofbox6;
  // 0-1 hidden and 2-3 shown by the closing steps, 4-5 hidden by them, 6 the closed box, 7 the
  // design panel, 8 the box, 9 the confirm button, 10 the picked look, 11 the next draggable
  // (box collider), 12 its hint, 13 shown with the closed box, 14 the design panel's hint.
  std::vector<engine::Ref<engine::GameObject>> listofthings;

  static inline int value = 0;  // the last picked design
  static inline int count = 0;  // closing steps done

  static constexpr float kHandDelay = 1.7f;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void btn_click(int val);
  void ok_btn();
  void box_btn(int val);
  void wait_hand();

 private:
  kitchen::Slots Things() const;
  void Show(int slot, bool shown) const;
  void Draw(int slot, const Sprites& list, const char* field, int design);
  void Renderer(int slot, bool enabled);
};

class scrollPanel : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> listofscrolbar;   // panels, by `count`
  std::vector<engine::Ref<engine::GameObject>> listofbtn;        // options (UI images)
  std::vector<engine::Ref<engine::GameObject>> listofobj_false;  // hidden at every pick
  // 0 shows the picked option, 1 is shown with it, 2 is the picked-not-confirmed look.
  std::vector<engine::Ref<engine::GameObject>> listofthings;

  // The finale's pictures: the finished box, then the two gifts.
  static inline std::array<const engine::Sprite*, 3> moveobj{};
  // The next picture to fill. The box's confirmation starts a packing at 1.
  static inline int count = 0;

  static constexpr const char* kFinale = "Scene8";

  void CheckSetup(std::vector<std::string>& problems) const override;
  void SceneTargets(std::vector<std::string>& scenes) const override;

  void btn_click(int val);
  void ok_fun();
  void wait_nxt();

 private:
  kitchen::Slots Things() const;
};

void RegisterScene7(engine::Registry& registry);

}  // namespace game
