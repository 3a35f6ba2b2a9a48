// The run: what the player has picked and how far the scenes have come, carried from one
// scene to the next. It belongs to the world (World::state), so a new world, a new program or
// a test, starts a new one. The components reach its parts under the names the game gives
// them, as thin accessors: `TriggerScript::val(world)`, `Scene1::cake_value(world)`,
// `Scene6::moveobj(world)` and so on; the floors below the baking scenes (the next buttons,
// the drop steps) read the same run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/object.h"

namespace engine {
class World;
struct Sprite;
}  // namespace engine

namespace game {

struct Run {
  static Run& Of(engine::World& world);

  // ---- Between scenes ----
  // The scene the loading scene opens next (`LoadingInGame::sceneToBeLoad`). Never cleared:
  // a loading scene entered without a new target opens the last one again.
  static constexpr const char* kFirstTarget = "Selection";
  std::string sceneToBeLoad = kFirstTarget;
  // The loading scene between baking scenes, which opens `sceneToBeLoad`.
  static constexpr const char* kLoadingScene = "LoadingInGame";
  // The current scene's step counter (`TriggerScript::val`): the drop steps raise it; next
  // buttons, hand-overs and the loading overlay put it back to 0.
  int steps = 0;
  // The next sprite the scene's step actions reveal (`EventFun::count`).
  int revealed = 0;
  // A modal panel covers the play field (`GameManager::IsPopUpOn`); drags wait.
  bool popUpOn = false;
  // What the open video offer hides (`RewardedVideoAdCaller::obj_get`).
  engine::Ref<engine::GameObject> offerHides;
  // The sound switch (`SOUNDBTN::val`): 0 off, 1 on, 2 never switched (on).
  int soundSwitch = 2;

  // ---- The picks ----
  int cake = 0;      // the cake kind, 0 to 4 (`Scene1::cake_value`)
  int customer = 0;  // who ordered it, 0 or 1 (`Scene1::char_value`)
  int fruit = 0;     // the last fruit chosen in the ingredients (`s4btn::value`)

  // ---- How far this run's cake has come ----
  // Each baking scene marks its part as it finishes it, for what later scenes and the album
  // show of it; the cake choice starts a new cake with none.
  enum class Stage : std::uint8_t {
    Mixed,      // the mixing machine's batter is in the tin (Scene2)
    FruitIn,    // a fruit was chosen for it (Scene4; `fruit` says which)
    Shaped,     // the shaping machine has shaped it (Scene3)
    Baked,      // the oven has baked it (Scene5)
    Decorated,  // shape, decoration and cream are on (Scene6)
    Packed,     // the box and both gifts are chosen (Scene7)
  };
  void Reach(Stage stage) { stages |= Bit(stage); }
  bool Reached(Stage stage) const { return (stages & Bit(stage)) != 0; }
  void NewCake() { stages = 0; }
  std::uint32_t stages = 0;

  // ---- The decoration (Scene6) ----
  int decorationStage = 0;   // 0 shape, 1 decoration, 2 cream, 3 done (`Scene6::count`)
  int decorationOption = 0;  // the option of the last machine press (`Scene6::value`)
  engine::Ref<engine::GameObject> fadingLayer;  // the layer the fades work on
  // The finished cake for the packing: cake, shape, decoration, cream (`Scene6::moveobj`).
  std::array<const engine::Sprite*, 4> cakeLayers{};

  // ---- The packing (Scene7) ----
  int boxDesign = 0;     // the last box design picked (`Scene7::value`)
  int closingSteps = 0;  // the box's closing steps done (`Scene7::count`)
  // The finale's pictures: the finished box, then the two gifts (`scrollPanel::moveobj`).
  std::array<const engine::Sprite*, 3> packing{};
  static constexpr std::size_t kBox = 0, kFirstGift = 1, kSecondGift = 2;
  int packed = 0;  // the next of them to fill (`scrollPanel::count`)

 private:
  static constexpr std::uint32_t Bit(Stage stage) { return 1u << static_cast<unsigned>(stage); }
};

}  // namespace game
