// "Scene2", the mixing machine: the drop steps raise the step counter, and this controller
// plays its set pieces at three counts: the closing sequence with its ad break at 9, the
// button that opens the machine at 14, and the way out at 16.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Button;
class Registry;
}  // namespace engine

namespace game {

class Scene2 : public engine::Component {
 public:
  // 0 closes the machine, 1 opens it.
  std::vector<engine::Ref<engine::GameObject>> listofbtn;
  // The scene's parts by slot: 0/1 the machine open/closed, 2/3 what shows with each look,
  // 4, 16, 17 slide, 5, 20, 21 appear, 7 comes to the front, 8, 9 and 13 (the hint) are
  // sprites shown, 10 the next button (nxt_btn), 11, 12, 14, 15 sounds, 18 shows during the
  // sequence, 19 hides.
  std::vector<engine::Ref<engine::GameObject>> listofthing;
  std::vector<engine::Ref<engine::GameObject>> listofchar;   // by Scene1::char_value
  std::vector<engine::Ref<engine::GameObject>> listofchar1;  // hidden, never shown
  engine::Ref<engine::Button> Backbtn;
  engine::Ref<engine::Button> nextBtn;

  static constexpr int kCloseCount = 9;
  static constexpr int kOpenButtonCount = 14;
  static constexpr int kDoneCount = 16;
  static constexpr float kLeaveDelay = 2;
  static constexpr int kFrontOrder = 20;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void machine_closefun();
  void machine_openfun();
  void wait_nxt();
  engine::Routine wait_sec();
};

void RegisterScene2(engine::Registry& registry);

}  // namespace game
