// The mixing machine scene.
#include "game/kitchen/scene2.h"

#include "game/flow/game_manager.h"
#include "game/flow/nxt_btn.h"
#include "game/interaction/trigger_script.h"
#include "game/kitchen/entries.h"
#include "game/kitchen/scene1.h"
#include "game/state/run.h"
#include "keys/prefs_keys.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

void Scene2::Awake() {
  // The braces hold pointers, so the loop walks the two member lists themselves without copying
  // them. Both are hidden, then one customer of `listofchar` is shown again.
  for (const auto* list : {&listofchar, &listofchar1})
    for (const auto& character : *list)
      if (auto* object = character.get()) object->SetActive(false);
  if (auto* character =
          kitchen::LiveEntry(*this, listofchar, "listofchar", Scene1::char_value(world())))
    character->SetActive(true);
}

void Scene2::Start() {
  world().log().Info(" Scene 2 start ");
  // FixedUpdate stores this flag once the mixing is done, so the next button is placed at the
  // start only on a visit after a completed one.
  if (!keys::EqualsOne(world().prefs(), keys::kS2btn)) return;
  world().log().Info("fu");
  if (auto* next = Things().Object(Thing::next)) kitchen::PlaceNextButton(*next);
}

void Scene2::FixedUpdate() {
  auto& log = world().log();
  // A reference to the count TriggerScript keeps for the world: the assignments below change the
  // shared value, which drives the scene from one stage to the next.
  int& steps = TriggerScript::val(world());
  if (steps == kPlan.closeCount) {
    // Moving the count past the trigger makes this branch run once; left alone, the next fixed
    // step would start a second wait_sec. The ifs are separate, so a raised count that equals a
    // later trigger acts in the same step.
    steps = kPlan.closeCount + 1;
    Things().PlaySound(Thing::startSound);
    StartRoutine("wait_sec");
  }
  if (steps == kPlan.openButtonCount) {
    steps = kPlan.openButtonCount + 1;
    log.Info("i m in val0= " + std::to_string(steps));
    Things().ShowSprite(Thing::openHand, true);
    Buttons().SetActive(MachineButton::openBtn, true);
  }
  if (steps == kPlan.doneCount) {
    log.Info("i m in val1= " + std::to_string(steps));
    // Back to 0 so that the finish is handled once. The flag and the run's stage are stored at
    // once, before the delayed exit, so they hold even while wait_nxt is still pending.
    steps = 0;
    world().prefs().SetInt(keys::kS2btn, 1);
    Run::Of(world()).Reach(Run::Stage::Mixed);
    Invoke("wait_nxt", kPlan.leaveDelay);
    Things().SetActive(Thing::notes, false);
  }
}

void Scene2::CheckSetup(std::vector<std::string>& problems) const {
  Buttons().Check(problems, kButtons);
  Things().Check(problems, kThings);
  kitchen::ExpectCharacters(*this, listofchar, problems);
  kitchen::ExpectSet(problems, Backbtn.live(), "Backbtn");
  kitchen::ExpectSet(problems, nextBtn.live(), "nextBtn");
}

// Swaps the open mixer for the closed one in a single step; wait_sec makes the same change by
// itself, spread over its timed stages.
void Scene2::machine_closefun() {
  Buttons().SetActive(MachineButton::closeBtn, false);
  const auto things = Things();
  things.SetActive(Thing::mixerOpen, false);
  things.SetActive(Thing::mixerClosed, true);
  things.SetActive(Thing::hopper, true);
}

void Scene2::machine_openfun() {
  Buttons().SetActive(MachineButton::openBtn, false);
  const auto things = Things();
  things.SetActive(Thing::mixerClosed, false);
  things.SetActive(Thing::mixerOpen, true);
  things.ShowSprite(Thing::openHand, false);
  // The batter appears together with the open mixer, and the hint moves from opening the machine
  // to the ladle.
  things.SetActive(Thing::batter, true);
  things.ShowSprite(Thing::ladleHand, true);
}

void Scene2::wait_nxt() {
  // The buttons stay in view but no longer react.
  if (auto* button = nextBtn.get()) button->SetEnabled(false);
  if (auto* button = Backbtn.get()) button->SetEnabled(false);
  // Asked for only after both buttons are disabled, so neither can be pressed while the scene is
  // being left.
  if (auto* next = Things().Get<nxt_btn>(Thing::next)) next->nxt_fun(false);
}

// Started by name from FixedUpdate, which keeps running between the waits. The slots are looked up
// again after each wait instead of being held across it.
engine::Routine Scene2::wait_sec() {
  co_await engine::WaitForSeconds{kPlan.breakDelay};

  // A scene named Scene2 asks with "Scene2_inter". The routine then continues by time alone and
  // does not read an answer; without a manager it logs an error and the sequence still goes on.
  if (auto* manager = engine::InstanceIn(GameManager::Instance, world()))
    manager->ShowInterStatialAds(0, world().scenes().activeScene().name + "_inter", {}, 0);
  else
    world().log().Error("Scene2: no game manager to ask for the break");
  co_await engine::WaitForSeconds{kPlan.afterBreak};

  // Raises or lowers the window among the other sprites before the items are switched on, so the
  // new order already applies when they appear.
  if (auto* front = Things().Get<engine::SpriteRenderer>(Thing::window))
    front->sortingOrder = kPlan.frontOrder;
  Things().SetActive(Thing::swirl, true);
  Things().SetActive(Thing::pantry, false);
  Things().SetActive(Thing::leftItems, true);
  Things().SetActive(Thing::rightItems, true);
  co_await engine::WaitForSeconds{kPlan.itemsShown};

  {
    // The slides run in the second tween group, so pausing a pulsing hint leaves them moving.
    auto& slides = world().secondTweens();
    const engine::TweenOptions slide{.duration = kPlan.slideSeconds, .ease = engine::Ease::Linear};
    const auto things = Things();
    // No wait lies between the three slides, so they start together and share one duration. A
    // missing rack or tray drops only its own slide.
    if (auto* rack = things.Object(Thing::rightRack))
      slides.MoveLocalX(*rack, kPlan.rightRackX, slide);
    if (auto* rack = things.Object(Thing::leftRack))
      slides.MoveLocalX(*rack, kPlan.leftRackX, slide);
    if (auto* tray = things.Object(Thing::toolTray))
      slides.MoveLocalX(*tray, kPlan.toolTrayX, slide);
    things.PlaySound(Thing::whoosh);
  }
  co_await engine::WaitForSeconds{kPlan.slid};

  Things().SetActive(Thing::notes, true);
  Things().PlaySound(Thing::whirr);
  // The routine closes the machine itself from here on, so the button for doing it by hand is
  // taken away first.
  Buttons().SetActive(MachineButton::closeBtn, false);
  Things().SetActive(Thing::hopper, true);
  co_await engine::WaitForSeconds{kPlan.closing};

  // The pictures change only after the closing wait, once the hopper has been in view for that
  // time; the cherry hint follows when the mixer is shut.
  Things().SetActive(Thing::mixerOpen, false);
  Things().SetActive(Thing::mixerClosed, true);
  Things().PlaySound(Thing::ding);
  Things().ShowSprite(Thing::cherryHand, true);
}

void RegisterScene2(engine::Registry& registry) {
  // "wait_sec" and "wait_nxt" are also the strings FixedUpdate starts them by, so those names must
  // change in both places together.
  registry.Add<Scene2>("Scene2")
      .Field("listofbtn", &Scene2::listofbtn)
      .Field("listofthing", &Scene2::listofthing)
      .Field("listofchar", &Scene2::listofchar)
      .Field("listofchar1", &Scene2::listofchar1)
      .Field("Backbtn", &Scene2::Backbtn)
      .Field("nextBtn", &Scene2::nextBtn)
      .Op("machine_closefun", &Scene2::machine_closefun)
      .Op("machine_openfun", &Scene2::machine_openfun)
      .Op("wait_nxt", &Scene2::wait_nxt)
      .Op("wait_sec", &Scene2::wait_sec);
}

}  // namespace game
