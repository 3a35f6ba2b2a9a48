// The marks a run leaves: pictures that show the child's own cake as far as it has come. A
// scene's batter, cake and fruit take the look of this run's cake kind and of the fruit
// picked for it, so the pink strawberry batter of the mixer is the pink cake in the oven, and
// the bananas chosen for it are on the finished cake in the box and in the album.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

// Gives its object's sprite renderer (or UI image) the picture and tint of this run's cake
// and fruit: when the scene starts (after every controller has set its own pictures), and
// again each time the object is shown. A fruit that was not picked (a scene reached without
// the fruit, its arrow taken) leaves the fruit's picture empty, and the cake without fruit.
// Whether the renderer is on stays the scene's to say.
class RunLook : public engine::Component {
 public:
  enum class By {
    Cake,          // sprites[cake]
    Fruit,         // sprites[fruit]; hidden without a fruit
    CakeAndFruit,  // sprites[cake * (fruitKinds + 1) + fruit], the last of each cake's row
                   // without fruit
  };
  By pick = By::Cake;
  std::vector<const engine::Sprite*> sprites;  // empty: the picture stays
  std::vector<engine::Color> tints;            // by cake kind; empty: the colour stays
  int fruitKinds = 4;                          // the fruits the ingredients offer

  void Start() override;
  void OnEnable() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  // The entry of `sprites` this run shows, or -1 for none (the picture is hidden).
  int Index() const;

 private:
  void Apply();
  bool started_ = false;
};

void RegisterMarks(engine::Registry& registry);

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::RunLook::By> {
  static constexpr std::array<std::pair<std::string_view, game::RunLook::By>, 3> values{{
      {"cake", game::RunLook::By::Cake},
      {"fruit", game::RunLook::By::Fruit},
      {"cakeAndFruit", game::RunLook::By::CakeAndFruit},
  }};
};
}  // namespace engine
