// The mixing machine scene.
#include "game/kitchen/scene2.h"

#include "game/flow/game_manager.h"
#include "game/flow/nxt_btn.h"
#include "game/interaction/trigger_script.h"
#include "game/kitchen/scene1.h"
#include "game/kitchen/slots.h"
#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// FixedUpdate watches the shared counter TriggerScript::val and starts a set piece at each of
// three counts, changing the counter at once so that the piece does not start again on the next
// step. The first runs the timed routine wait_sec, the second offers the button for opening the
// machine, and the third records completion and schedules wait_nxt. machine_closefun and
// machine_openfun swap the machine's two looks, and wait_sec ends with a similar swap of its own.
constexpr const char* kThings = "listofthing";
constexpr const char* kButtons = "listofbtn";
constexpr const char* kDoneKey = "s2btn";
constexpr float kSlideSeconds = 0.4f;

}  // namespace

void Scene2::Awake() {
  // Both lists are hidden, but only listofchar gets a character back. Scene1::char_value is 0
  // until Scene1 has drawn one, so this scene also works when started by itself.
  for (const auto* list : {&listofchar, &listofchar1})
    for (const auto& character : *list)
      if (auto* object = character.get()) object->SetActive(false);
  const kitchen::Slots characters(*this, listofchar, "listofchar");
  if (auto* character = characters.Object(static_cast<std::size_t>(Scene1::char_value)))
    character->SetActive(true);
}

void Scene2::Start() {
  world().log().Info(" Scene 2 start ");
  // FixedUpdate writes this flag at the last count, so the next button is placed here only after
  // the scene has been completed once.
  if (world().prefs().GetInt(kDoneKey) != 1) return;
  world().log().Info("fu");
  const kitchen::Slots things(*this, listofthing, kThings);
  if (auto* next = things.Object(10)) kitchen::PlaceNextButton(*next);
}

void Scene2::FixedUpdate() {
  auto& log = world().log();
  const kitchen::Slots things(*this, listofthing, kThings);
  // The test is for equality, so a counter that jumped past 9 would miss this piece. Moving it to
  // 10 stops a second start and leaves it four short of the next count.
  if (TriggerScript::val == kCloseCount) {
    TriggerScript::val = kCloseCount + 1;
    things.PlaySound(11);
    StartRoutine("wait_sec");
  }
  if (TriggerScript::val == kOpenButtonCount) {
    // The counter goes to 15, one short of the last count, and the log line below therefore prints
    // 15.
    TriggerScript::val = kOpenButtonCount + 1;
    log.Info("i m in val0= " + std::to_string(TriggerScript::val));
    things.ShowSprite(13, true);
    kitchen::Slots(*this, listofbtn, kButtons).SetActive(1, true);
  }
  if (TriggerScript::val == kDoneCount) {
    log.Info("i m in val1= " + std::to_string(TriggerScript::val));
    // Back to 0, because the counter is static and outlives this scene object; the log line above
    // still shows 16.
    TriggerScript::val = 0;
    world().prefs().SetInt(kDoneKey, 1);
    // Both the delayed call and the routine above are named by strings that must match the names
    // in RegisterScene2.
    Invoke("wait_nxt", kLeaveDelay);
    things.SetActive(18, false);
  }
}

void Scene2::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots buttons(*this, listofbtn, kButtons);
  buttons.Expect<engine::Button>(problems, 0);
  buttons.Expect<engine::Button>(problems, 1);
  const kitchen::Slots things(*this, listofthing, kThings);
  // These slots are only switched or moved, so an object is enough; the checks below also ask for
  // the component that is used. No method here reads slot 6, and it is not checked.
  for (std::size_t slot : {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21})
    things.ExpectObject(problems, slot);
  for (std::size_t slot : {7, 8, 9, 13}) things.Expect<engine::SpriteRenderer>(problems, slot);
  things.Expect<nxt_btn>(problems, 10);
  for (std::size_t slot : {11, 12, 14, 15}) things.Expect<engine::AudioSource>(problems, slot);
  const kitchen::Slots characters(*this, listofchar, "listofchar");
  for (std::size_t i = 0; i < Scene1::kCharacters; ++i) characters.ExpectObject(problems, i);
  kitchen::ExpectSet(problems, Backbtn.live(), "Backbtn");
  kitchen::ExpectSet(problems, nextBtn.live(), "nextBtn");
}

void Scene2::machine_closefun() {
  // The pressed button goes first, so it cannot be pressed again while the machine is closed.
  kitchen::Slots(*this, listofbtn, kButtons).SetActive(0, false);
  const kitchen::Slots things(*this, listofthing, kThings);
  things.SetActive(0, false);
  things.SetActive(1, true);
  things.SetActive(2, true);
}

void Scene2::machine_openfun() {
  kitchen::Slots(*this, listofbtn, kButtons).SetActive(1, false);
  const kitchen::Slots things(*this, listofthing, kThings);
  things.SetActive(1, false);
  things.SetActive(0, true);
  // Takes back the hint that FixedUpdate showed together with this button.
  things.ShowSprite(13, false);
  things.SetActive(3, true);
  things.ShowSprite(9, true);
}

void Scene2::wait_nxt() {
  // The buttons stay in view but no longer react.
  if (auto* button = nextBtn.get()) button->SetEnabled(false);
  if (auto* button = Backbtn.get()) button->SetEnabled(false);
  // Slot 10 is the button Start may have placed; its method is called directly, so no press is
  // needed.
  if (auto* next = kitchen::Slots(*this, listofthing, kThings).Get<nxt_btn>(10))
    next->nxt_fun(false);
}

// Counting the waits alone, the break is requested at 1 s, the parts change at 2 s, the slides
// start at 5 s, slot 18 appears at 6 s and the machine closes at 7 s.
engine::Routine Scene2::wait_sec() {
  co_await engine::WaitForSeconds{1};

  // A missing manager costs only the break; the sequence goes on, since the later counts depend on
  // the player getting past it.
  if (auto* manager = GameManager::Instance.get())
    manager->ShowInterStatialAds(0, world().scenes().activeScene().name + "_inter", {}, 0);
  else
    world().log().Error("Scene2: no game manager to ask for the break");
  co_await engine::WaitForSeconds{1};

  {
    // The slots are looked up again after each wait, as objects may have been destroyed in the
    // meantime.
    const kitchen::Slots things(*this, listofthing, kThings);
    if (auto* front = things.Get<engine::SpriteRenderer>(7)) front->sortingOrder = kFrontOrder;
    things.SetActive(5, true);
    things.SetActive(19, false);
    things.SetActive(20, true);
    things.SetActive(21, true);
  }
  co_await engine::WaitForSeconds{3};

  {
    const kitchen::Slots things(*this, listofthing, kThings);
    // The slides run in the second tween group, so pausing a pulsing hint leaves them moving.
    auto& slides = world().secondTweens();
    // At 0.4 s the slides are over well within the one-second wait that follows.
    const engine::TweenOptions slide{.duration = kSlideSeconds, .ease = engine::Ease::Linear};
    if (auto* object = things.Object(4)) slides.MoveLocalX(*object, 3.95f, slide);
    if (auto* object = things.Object(16)) slides.MoveLocalX(*object, -3.95f, slide);
    if (auto* object = things.Object(17)) slides.MoveLocalX(*object, 2.3f, slide);
    things.PlaySound(14);
  }
  co_await engine::WaitForSeconds{1};

  {
    const kitchen::Slots things(*this, listofthing, kThings);
    things.SetActive(18, true);
    things.PlaySound(12);
    // The routine closes the machine itself, so the button for it is withdrawn a second before.
    kitchen::Slots(*this, listofbtn, kButtons).SetActive(0, false);
    things.SetActive(2, true);
  }
  co_await engine::WaitForSeconds{1};

  // The same swap as in machine_closefun, with a sound and the sprite of slot 8 added.
  const kitchen::Slots things(*this, listofthing, kThings);
  things.SetActive(0, false);
  things.SetActive(1, true);
  things.PlaySound(15);
  things.ShowSprite(8, true);
}

void RegisterScene2(engine::Registry& registry) {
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
