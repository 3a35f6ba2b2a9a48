// The grown-ups' gate: a panel over the game that asks for a number written in words ("Tap
// six hundred and forty-seven"), answered on a keypad of digits, so that only a reader gets
// past it. Whatever stands behind it (an address out of the game, an ads setting) runs only
// once it is passed; a wrong answer brings a new question, the third closes the gate.
//
// Two ways in. Scenes put a GrownUpsOnly on a guarded button: the button asks the gate, and
// the calls wired to the GrownUpsOnly run once it is passed, so the floors below (the menu,
// the consent's privacy options, the ads manager's pages) need not know of the gate. Code on
// the floors above (the review prompt, the promotions' store links) calls GrownUpsGate::Ask.
// Every opening, wrong answer, pass and refusal is a "gate" line of the event log.
//
// While the question is open it is the top of the screen: the ad boxes (banner, MREC), which
// lie above the game's panels, are hidden and come back once it closes, and the back key
// closes the gate rather than opening the exit panel behind it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/static_ref.h"
#include "platform/engine/codec.h"
#include "platform/engine/object.h"
#include "platform/engine/ui.h"

namespace engine {
class World;
}

namespace screens {

class GrownUpsGate : public game::BackKeyPanel {
 public:
  // The panel made when a scene has no gate of its own.
  static constexpr const char* kPrefab = "Prefabs/GrownUpsGate";
  static constexpr int kAttempts = 3;
  // Three digits: a child tapping at random gets past one opening about three times in a
  // thousand.
  static constexpr int kSmallest = 100;
  static constexpr int kLargest = 999;

  // The panel's parts, set in the prefab; each may be missing (a test's bare gate).
  engine::Ref<engine::Text> Question;  // "Tap six hundred and forty-seven"
  engine::Ref<engine::Text> Entry;     // the digits tapped so far: "6 4 _"
  engine::Ref<engine::Text> Hint;      // what the last wrong answer says

  // Opens the gate for `purpose` (the event log's "for"): the scene's gate when it has one,
  // else the prefab, made now. `onPassed` runs once, on the main thread, if and only if this
  // opening is passed. False, with the refusal logged, when no gate can be opened: another
  // question is still open, or the panel cannot be made.
  static bool Ask(engine::World& world, std::string purpose, std::function<void()> onPassed);

  // The keypad's keys, 0 to 9, and the close button.
  void Press(int digit);
  void Close();

  bool isOpen() const { return open_; }
  int answer() const { return answer_; }
  const std::string& purpose() const { return purpose_; }

  // The back key closes an open gate.
  bool TakesBackKey() const override { return open_; }
  void LateUpdate() override;

  // A question is the reader's to answer.
  void CheckSetup(std::vector<std::string>& problems) const override;
  // A gate hidden or destroyed while open (its scene went) refuses what it was asked for.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Open(std::string purpose, std::function<void()> onPassed);
  void NewQuestion();
  void ShowEntry();
  // Closes the panel; the pending action runs only when `passed`.
  void Finish(bool passed, const char* reason);
  // Open no longer, without a pass: the refusal is logged and the action dropped.
  void Refuse(const char* reason);
  // The ad boxes off the screen while the question is open, and back as they were.
  void HideAds();
  void RestoreAds();

  std::string purpose_;
  std::function<void()> onPassed_;
  std::string typed_;
  int answer_ = 0;
  int wrong_ = 0;
  bool open_ = false;
  bool hidBanner_ = false;
  bool hidMrec_ = false;
};

// A guarded button's calls: the button's click asks the gate (Ask), and OnPassed runs only
// once it is passed.
class GrownUpsOnly : public engine::Component {
 public:
  std::string Purpose;  // what the grown-up is letting through, for the event log
  std::vector<engine::PersistentCall> OnPassed;

  void Ask();
  // A guard that lets nothing through, or does not say for what, is reported.
  void CheckSetup(std::vector<std::string>& problems) const override;
};

// The number in English words, as a grown-up reads it aloud: "forty-seven", "six hundred",
// "three hundred and twelve" (0 to 999).
std::string NumberInWords(int number);

}  // namespace screens
