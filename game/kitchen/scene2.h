// "Scene2", the mixing machine: the drop steps raise the step counter, and this controller
// plays its set pieces at three counts: the closing sequence with its ad break at 9, the
// button that opens the machine at 14, and the way out at 16.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/kitchen/slots.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Button;
class Registry;
}  // namespace engine

namespace game {

// The counts it reacts to, the closing sequence's waits and slides, and the way out.
struct Scene2Plan {
  int closeCount = 9;
  int openButtonCount = 14;
  int doneCount = 16;
  float breakDelay = 1;  // the closing: then the ad break,
  float afterBreak = 1;  // the items show,
  float itemsShown = 3;  // the racks slide in,
  float slid = 1;        // the machine closes,
  float closing = 1;     // and it is closed
  float slideSeconds = 0.4f;
  float rightRackX = 3.95f;  // where the racks and the tray slide to (local x)
  float leftRackX = -3.95f;
  float toolTrayX = 2.3f;
  int frontOrder = 20;   // the window's sorting order once the machine closes
  float leaveDelay = 2;  // from the last step to the next button's hand-over
};

class Scene2 : public engine::Component {
 public:
  // The slots of `listofthing`, named after the scene's objects.
  enum class Thing : std::size_t {
    mixerOpen = 0,    // the machine open: hidden when it closes
    mixerClosed = 1,  // the machine closed
    hopper = 2,       // shown with the closed machine: the funnel for the next four
    batter = 3,       // shown with the open machine
    rightRack = 4,    // the three that slide in at the closing
    swirl = 5,        // shown at the closing, with the two racks' items
    window = 7,       // brought to the front at the closing
    cherryHand = 8,   // the first rack item's hand, shown once the machine is closed
    ladleHand = 9,    // the ladle's hand, shown when the machine opens
    next = 10,        // the next button
    startSound = 11,  // the sounds: the closing starts, the machine whirs, the racks
    whirr = 12,       // slide in, the machine has closed
    openHand = 13,    // the hint on the button that opens the machine
    whoosh = 14,
    ding = 15,
    leftRack = 16,
    toolTray = 17,
    notes = 18,      // shown while the machine works, hidden when the scene is done
    pantry = 19,     // hidden at the closing
    leftItems = 20,  // the racks' items, shown at the closing
    rightItems = 21,
  };
  static constexpr std::array<kitchen::SlotSpec<Thing>, 21> kThings{{
      {Thing::mixerOpen, "mixerOpen", kitchen::Holds::Object},
      {Thing::mixerClosed, "mixerClosed", kitchen::Holds::Object},
      {Thing::hopper, "hopper", kitchen::Holds::Object},
      {Thing::batter, "batter", kitchen::Holds::Object},
      {Thing::rightRack, "rightRack", kitchen::Holds::Object},
      {Thing::swirl, "swirl", kitchen::Holds::Object},
      {Thing::window, "window", kitchen::Holds::SpriteRenderer},
      {Thing::cherryHand, "cherry/hand", kitchen::Holds::SpriteRenderer},
      {Thing::ladleHand, "ladle/hand", kitchen::Holds::SpriteRenderer},
      {Thing::next, "next", kitchen::Holds::NextButton},
      {Thing::startSound, "startSound", kitchen::Holds::AudioSource},
      {Thing::whirr, "whirr", kitchen::Holds::AudioSource},
      {Thing::openHand, "openHand", kitchen::Holds::SpriteRenderer},
      {Thing::whoosh, "whoosh", kitchen::Holds::AudioSource},
      {Thing::ding, "ding", kitchen::Holds::AudioSource},
      {Thing::leftRack, "leftRack", kitchen::Holds::Object},
      {Thing::toolTray, "toolTray", kitchen::Holds::Object},
      {Thing::notes, "notes", kitchen::Holds::Object},
      {Thing::pantry, "pantry", kitchen::Holds::Object},
      {Thing::leftItems, "leftItems", kitchen::Holds::Object},
      {Thing::rightItems, "rightItems", kitchen::Holds::Object},
  }};
  // The slots of `listofbtn`.
  enum class MachineButton : std::size_t { closeBtn = 0, openBtn = 1 };
  static constexpr std::array<kitchen::SlotSpec<MachineButton>, 2> kButtons{{
      {MachineButton::closeBtn, "closeBtn", kitchen::Holds::Button},
      {MachineButton::openBtn, "openBtn", kitchen::Holds::Button},
  }};

  static constexpr Scene2Plan kPlan{};

  std::vector<engine::Ref<engine::GameObject>> listofbtn;
  std::vector<engine::Ref<engine::GameObject>> listofthing;
  std::vector<engine::Ref<engine::GameObject>> listofchar;   // by Scene1::char_value
  std::vector<engine::Ref<engine::GameObject>> listofchar1;  // hidden, never shown
  engine::Ref<engine::Button> Backbtn;
  engine::Ref<engine::Button> nextBtn;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  void machine_closefun();
  void machine_openfun();
  void wait_nxt();
  engine::Routine wait_sec();

 private:
  kitchen::Slots<Thing> Things() const { return {*this, listofthing, "listofthing"}; }
  kitchen::Slots<MachineButton> Buttons() const { return {*this, listofbtn, "listofbtn"}; }
};

void RegisterScene2(engine::Registry& registry);

}  // namespace game
