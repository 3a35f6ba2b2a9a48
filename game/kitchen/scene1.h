// "Selection", the cake choice: the run's cake and customer are drawn at random, the customer
// shows the cake in a bubble, and a tap on the bubble bursts it and goes on to "Scene2".
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {
class Registry;
struct Sprite;
}  // namespace engine

namespace game {

class Scene1 : public engine::Component {
 public:
  // The run's picks, read by the later scenes; drawn anew each time this scene starts.
  static inline int cake_value = 0;  // 0 to 4
  static inline int char_value = 0;  // 0 or 1

  static constexpr int kCakeKinds = 5;
  static constexpr int kCharacters = 2;
  static constexpr float kLeaveDelay = 1;

  std::vector<const engine::Sprite*> listofcake_sp;  // by cake index
  // 0 the cake in the bubble (sprite renderer), 1 the bubble, 3 the pulsing object,
  // 4 and 6 the burst (particle systems), 5 and 7 its sounds (audio sources).
  std::vector<engine::Ref<engine::GameObject>> listofthings;
  std::vector<engine::Ref<engine::GameObject>> listofchar;  // by character index

  void Start() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void bubble_click();
  void wait_fornxt();
};

void RegisterScene1(engine::Registry& registry);

}  // namespace game
