// The decoration scene's controller: the stage machine, one option's dispenser sequence, the
// two fades, the ad break after the decoration stage and the hand-over of the finished cake.
#include "game/kitchen/scene6.h"

#include "game/flow/game_manager.h"
#include "game/flow/loading_in_game.h"
#include "game/kitchen/entries.h"
#include "game/kitchen/scene1.h"
#include "game/kitchen/slots.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// Takes the cake through shape, decoration and cream stages and then hands its sprites to the next
// scene. `count` is the stage and `value` the chosen option; both are static and are read again
// after each wait. For the first two stages machine_btn locks the buttons and wait_machine plays
// the sequence, while cream is set directly by btn_click. nxt_fun leads through NextInovek to
// check_count, which shows the parts of the new stage. At count 3 the layers are copied to moveobj
// and wait_load leaves through the loading scene.
constexpr const char* kThings = "listofthings";
constexpr const char* kNextScene = "Scene7";
constexpr int kCakeKinds = 6;
// These constants are named for what happens to alpha, the routines the other way round:
// fadeIn_fun lowers alpha with the kFadeOut pair and fadeOut_fun raises it with the kFadeIn pair.
constexpr float kFadeOutStep = 0.05f;
constexpr float kFadeOutWait = 0.01f;
constexpr float kFadeInStep = 0.05f;
constexpr float kFadeInWait = 0.1f;

engine::TweenOptions Linear(float seconds) {
  return {.duration = seconds, .ease = engine::Ease::Linear};
}

// The renderer of the layer the fades work on, while it is there.
engine::SpriteRenderer* FadedLayer() {
  // Looked up afresh on each call, so a running fade ends when the object is destroyed and follows
  // fadeout_obj if it is changed.
  auto* object = Scene6::fadeout_obj.get();
  return object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
}

}  // namespace

// Statics outlive the scene's component. Awake clears only value and count, so the fade target and
// the handed-over sprites are dropped here.
void Scene6::ResetStatics() {
  count = 0;
  value = 0;
  fadeout_obj.Reset();
  moveobj = {};
}

const Scene6::Sprites* Scene6::ShapesOf(int kind) const {
  const Sprites* lists[kCakeKinds] = {&listofshape0, &listofshape1, &listofshape2,
                                      &listofshape3, &listofshape4, &listofshape5};
  // A kind outside 0 to 5 gives nullptr, which Awake has to test; CheckSetup stays inside the
  // range and dereferences directly.
  return kind >= 0 && kind < kCakeKinds ? lists[kind] : nullptr;
}

const Scene6::Sprites* Scene6::DecorationsOf(int kind) const {
  const Sprites* lists[kCakeKinds] = {&listofdeco0, &listofdeco1, &listofdeco2,
                                      &listofdeco3, &listofdeco4, &listofdeco5};
  return kind >= 0 && kind < kCakeKinds ? lists[kind] : nullptr;
}

void Scene6::Awake() {
  world().log().Info("check call");
  value = 0;
  count = 0;
  const int kind = Scene1::cake_value;
  if (auto* cake = Layer(4))
    if (const auto* sprite = kitchen::Entry(*this, listofcake, "listofcake", kind))
      cake->sprite = *sprite;
  // Emptied first, so an option that a short list lacks is a null sprite.
  arrofshape = {};
  const Sprites* shapes = ShapesOf(kind);
  const Sprites* decorations = DecorationsOf(kind);
  if (shapes == nullptr || decorations == nullptr) {
    world().log().Warning("Scene6: no options for cake kind " + std::to_string(kind) +
                          "; options clear their layer");
    return;
  }
  // Shapes fill the first half and decorations the second, so one number names an option in both
  // stages. With six options a stage, decoration 2 is value 8.
  for (int i = 0; i < kOptions; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (index < shapes->size()) arrofshape[index] = (*shapes)[index];
    if (index < decorations->size()) arrofshape[kOptions + index] = (*decorations)[index];
  }
}

void Scene6::Start() {
  world().log().Info(" Scene 6 start ");
  // Recorded before any option moves the holder; wait_machine uses it as the target of the slide
  // back.
  if (auto* holder = Things().Object(0)) InitialPosition = holder->transform().position();
  check_count();
}

void Scene6::CheckSetup(std::vector<std::string>& problems) const {
  const kitchen::Slots things = Things();
  things.ExpectObject(problems, 0);
  for (int slot : {1, 3, 4, 5}) things.Expect<engine::SpriteRenderer>(problems, slot);
  things.Expect<engine::Button>(problems, 2);
  for (int slot : {6, 7, 9}) things.Expect<engine::AudioSource>(problems, slot);
  things.Expect<engine::ParticleSystem>(problems, 8);
  kitchen::ExpectAtLeast(problems, listofcake.size(), kCakeKinds, "listofcake",
                         "a picture per cake kind");
  const char* shapeNames[kCakeKinds] = {"listofshape0", "listofshape1", "listofshape2",
                                        "listofshape3", "listofshape4", "listofshape5"};
  const char* decorationNames[kCakeKinds] = {"listofdeco0", "listofdeco1", "listofdeco2",
                                             "listofdeco3", "listofdeco4", "listofdeco5"};
  for (int kind = 0; kind < kCakeKinds; ++kind) {
    kitchen::ExpectAtLeast(problems, ShapesOf(kind)->size(), kOptions, shapeNames[kind],
                           "the shape options");
    kitchen::ExpectAtLeast(problems, DecorationsOf(kind)->size(), kOptions, decorationNames[kind],
                           "the decoration options");
  }
  // Two are enough because wait_jar is scheduled only for stages 0 and 1, while the cream stage
  // also needs a jar.
  kitchen::ExpectAtLeast(problems, listofpanel.size(), 2, "listofpanel",
                         "the panels of the shape and decoration stages");
  const kitchen::Slots jars(*this, listofjar, "listofjar");
  for (int stage = 0; stage < 3; ++stage) jars.Expect<engine::Animator>(problems, stage);
  // Every option value (0 to 11) has its dispenser, its cake position and its particles.
  kitchen::ExpectAtLeast(problems, listofmachine_obj.size(), 2 * kOptions, "listofmachine_obj",
                         "a dispenser per option value");
  kitchen::ExpectAtLeast(problems, listofcake_pos.size(), 2 * kOptions, "listofcake_pos",
                         "a cake position per option value");
  kitchen::ExpectAtLeast(problems, listofpart.size(), 2 * kOptions, "listofpart",
                         "particles per option value");
  kitchen::ExpectSet(problems, Btnrext.live(), "Btnrext");
  kitchen::ExpectSet(problems, BackBtn.live(), "BackBtn");
}

// Both are needed: wait_load loads the loading scene and names the other as the one to follow.
void Scene6::SceneTargets(std::vector<std::string>& scenes) const {
  scenes.push_back(LoadingInGame::kSceneName);
  scenes.push_back(kNextScene);
}

// ---- The options ------------------------------------------------------------------------

void Scene6::machine_btn(int val) {
  value = val;
  // Locked before the routine starts. A second press would change `value` while wait_machine is
  // still reading it, and one option's dispenser could end up with another's sprite.
  btn_set(false);
  Show(2, false);
  // The jar goes by stage, not by option, so this index is `count`.
  if (auto* jar = kitchen::LiveEntry(*this, listofjar, "listofjar", count))
    if (auto* animator = jar->GetComponent<engine::Animator>()) animator->SetEnabled(false);
  StartRoutine("wait_machine");
}

// The waits add up to 5.8 seconds (1.8, 0.5, 2.5, 0.5, 0.5), during which the option buttons stay
// locked. Each wait is longer than the tween or fade started before it, so shortening one can make
// two steps overlap.
engine::Routine Scene6::wait_machine() {
  auto& tweens = world().tweens();
  // 1: the dispenser drops, the cake slides under it and the old layer fades out.
  if (auto* head = kitchen::LiveEntry(*this, listofmachine_obj, "listofmachine_obj", value))
    tweens.MoveLocalY(*head, kDispenserDown, Linear(0.2f));
  if (auto* holder = Things().Object(0))
    if (const float* x = kitchen::Entry(*this, listofcake_pos, "listofcake_pos", value))
      tweens.MoveLocalX(*holder, *x, Linear(0.2f));
  // Set before fadeIn_fun starts, since that routine gives up at once without a live target. Slot
  // 1 is the shape layer and slot 3 the decoration layer.
  if (count == 0) fadeout_obj = Things().Object(1);
  if (count == 1) fadeout_obj = Things().Object(3);
  StartRoutine("fadeIn_fun");
  // The fade down takes about 20 steps of 0.01 seconds, so the layer is invisible well before its
  // sprite is changed.
  co_await engine::WaitForSeconds{1.8f};

  // 2: the new layer is put in place, still unseen, with its sound and particles.
  const bool known = value >= 0 && value < static_cast<int>(arrofshape.size());
  if (!known && (count == 0 || count == 1)) kitchen::ReportEntry(*this, "arrofshape", value);
  const engine::Sprite* option = known ? arrofshape[static_cast<std::size_t>(value)] : nullptr;
  if (count == 0) {
    if (auto* shape = Layer(1); shape && known) shape->sprite = option;
    PlaySound(6);
  }
  if (count == 1) {
    if (auto* decoration = Layer(3); decoration && known) decoration->sprite = option;
    PlaySound(7);
  }
  if (auto* particles = kitchen::LiveEntry(*this, listofpart, "listofpart", value))
    particles->Play();
  co_await engine::WaitForSeconds{0.5f};

  // 3: it fades in.
  StartRoutine("fadeOut_fun");
  // Raising alpha from 0 to 1 takes about 20 steps of 0.1 seconds, some 2 seconds of this wait.
  co_await engine::WaitForSeconds{2.5f};

  // 4: the dispensers rise.
  if (auto* particles = kitchen::LiveEntry(*this, listofpart, "listofpart", value))
    particles->Stop();
  StopSound(6);
  StopSound(7);
  pos_reset();
  co_await engine::WaitForSeconds{0.5f};

  // 5: the cake slides back, on the second tween group.
  if (auto* holder = Things().Object(0))
    world().secondTweens().MoveLocal(*holder, InitialPosition, Linear(0.3f));
  co_await engine::WaitForSeconds{0.5f};

  // 6: the next choice, or the next stage.
  btn_set(true);
  Show(2, true);
}

// Lowers alpha, in spite of its name, by 0.05 a step: 1, 0.95, 0.9 and so on until it is 0 or
// less. Each step also sets red, green and blue to 1, so a tint on the layer is lost.
engine::Routine Scene6::fadeIn_fun() {
  if (!fadeout_obj.live()) co_return;
  world().log().Info("Fade In");
  while (auto* layer = FadedLayer()) {
    if (layer->color.a <= 0) break;
    world().log().Info("i m in fade color");
    layer->color = {1, 1, 1, layer->color.a - kFadeOutStep};
    co_await engine::WaitForSeconds{kFadeOutWait};
  }
}

// The counterpart that raises alpha. It must not run together with fadeIn_fun on one layer, as
// each would undo the other's steps; the waits in wait_machine keep them apart.
engine::Routine Scene6::fadeOut_fun() {
  if (!fadeout_obj.live()) co_return;
  while (auto* layer = FadedLayer()) {
    if (layer->color.a >= 1) break;
    layer->color = {1, 1, 1, layer->color.a + kFadeInStep};
    co_await engine::WaitForSeconds{kFadeInWait};
  }
}

// Differs from fadeIn_fun by one capital letter: this one hands the fade to a 2 second tween
// instead of stepping alpha itself.
void Scene6::fadein_fun() {
  world().log().Info("Fade in");
  if (auto* layer = fadeout_obj.get()) world().tweens().FadeAlpha(*layer, 0, {.duration = 2});
}

// Cream needs no dispenser sequence, so `value` stays as it was and slot 2 is shown at once, even
// if the cream layer or its picture is missing.
void Scene6::btn_click(int val) {
  if (auto* cream = Layer(5)) {
    cream->SetEnabled(true);
    if (const auto* sprite = kitchen::Entry(*this, listofcream, "listofcream", val))
      cream->sprite = *sprite;
  }
  Show(2, true);
}

void Scene6::ResetPosBtnFun() {
  // Stops the fade where it stands, so the layer keeps the alpha it has reached.
  StopRoutine("fadeOut_fun");
  if (auto* particles = kitchen::LiveEntry(*this, listofpart, "listofpart", value))
    particles->Stop();
  StopSound(6);
  StopSound(7);
  btn_set(false);
  Show(2, true);
  // A duration of 0 puts the dispensers up without the 0.2 second rise of pos_reset.
  MoveDispensers(0);
}

void Scene6::pos_reset() {
  MoveDispensers(0.2f);
}

// Local y 0 is the raised position of every dispenser. All are sent there, so it does not matter
// which one `value` lowered.
void Scene6::MoveDispensers(float duration) {
  for (const auto& head : listofmachine_obj)
    if (auto* object = head.get()) world().tweens().MoveLocalY(*object, 0, Linear(duration));
}

void Scene6::btn_set(bool flag) {
  for (const auto& button : listofbtn)
    if (auto* b = button.get()) b->interactable = flag;
  // An unlocked option's reward button is gone with its lock.
  for (const auto& button : RewarBtn)
    if (auto* b = button.get()) b->interactable = flag;
}

// ---- The stages -------------------------------------------------------------------------

void Scene6::nxt_fun() {
  // Hidden first, so it cannot be pressed again while NextInovek is waiting for the break.
  Show(2, false);
  auto* manager = GameManager::Instance.get();
  // Only the step from decoration to cream can have a break. The null test comes before
  // ShouldShowAd, so without a manager the stage simply advances at once.
  if (count == 1 && manager != nullptr && manager->ShouldShowAd()) {
    manager->ShowInterStatialAds(0, world().scenes().activeScene().name + "_inter", {}, 0);
    Invoke("NextInovek", kBreakDelay);
  } else {
    NextInovek();
  }
}

void Scene6::NextInovek() {
  if (auto* icon = AddIcon.get()) icon->SetActive(false);
  // Raised before check_count, which opens whatever stage `count` then names: 1 becomes 2 and the
  // cream jar appears.
  ++count;
  check_count();
}

// Everything is hidden before the switch, so no jar or panel of the previous stage stays on. A
// count without a case shows nothing.
void Scene6::check_count() {
  world().log().Info(std::to_string(count));
  for (const auto& jar : listofjar)
    if (auto* object = jar.get()) object->SetActive(false);
  for (const auto& panel : listofpanel)
    if (auto* object = panel.get()) object->SetActive(false);
  switch (count) {
    case 0:
    case 1:
      if (auto* jar = kitchen::LiveEntry(*this, listofjar, "listofjar", count))
        jar->SetActive(true);
      // The jar is visible at once and the panel follows after kJarDelay.
      Invoke("wait_jar", kJarDelay);
      break;
    // The cream stage shows its jar without a panel and centres the cake at local x 0.
    case 2:
      if (auto* rect = Btnrext.get()) rect->anchoredPosition = {-373, 149};
      if (auto* holder = Things().Object(0)) world().tweens().MoveLocalX(*holder, 0, Linear(0.2f));
      if (auto* jar = kitchen::LiveEntry(*this, listofjar, "listofjar", 2)) jar->SetActive(true);
      break;
    case 3: {
      value = 0;
      count = 0;
      // The order is cake, shape, decoration, cream, and moveobj keeps it by index, so its reader
      // depends on it. moveobj must not have more entries than this array.
      const int layers[4] = {4, 1, 3, 5};
      for (std::size_t i = 0; i < moveobj.size(); ++i) {
        auto* layer = Layer(layers[i]);
        moveobj[i] = layer ? layer->sprite : nullptr;
      }
      if (auto* particles = Things().Get<engine::ParticleSystem>(8)) particles->Play();
      PlaySound(9);
      // The back button is locked so that it cannot be used while the delayed load is pending.
      if (auto* back = BackBtn.get()) back->interactable = false;
      Invoke("wait_load", kLoadDelay);
      break;
    }
    default:
      break;
  }
}

void Scene6::wait_jar() {
  // `count` is read when the delay ends, so the panel is that of the stage current at that moment.
  if (auto* panel = kitchen::LiveEntry(*this, listofpanel, "listofpanel", count))
    panel->SetActive(true);
}

void Scene6::wait_load() {
  // Set before the load, so the target is already in place when the loading scene starts.
  LoadingInGame::sceneToBeLoad = kNextScene;
  world().scenes().LoadScene(LoadingInGame::kSceneName);
  world().log().Info("end Scene 6");
}

// ---- Slots ------------------------------------------------------------------------------

kitchen::Slots Scene6::Things() const {
  return kitchen::Slots(*this, listofthings, kThings);
}

void Scene6::Show(int slot, bool shown) const {
  if (auto* object = Things().Object(slot)) object->SetActive(shown);
}

// Slot 4 is the cake, 1 the shape, 3 the decoration and 5 the cream; callers must expect nullptr
// when one is missing.
engine::SpriteRenderer* Scene6::Layer(int slot) const {
  return Things().Get<engine::SpriteRenderer>(slot);
}

void Scene6::PlaySound(int slot) const {
  if (auto* source = Things().Get<engine::AudioSource>(slot)) source->Play();
}

void Scene6::StopSound(int slot) const {
  if (auto* source = Things().Get<engine::AudioSource>(slot)) source->Stop();
}

void RegisterScene6(engine::Registry& registry) {
  // Names are case-sensitive: fadein_fun and fadeIn_fun are separate ops and must both keep their
  // spelling.
  registry.Add<Scene6>("Scene6")
      .Field("listofcake", &Scene6::listofcake)
      .Field("listofshape0", &Scene6::listofshape0)
      .Field("listofshape1", &Scene6::listofshape1)
      .Field("listofshape2", &Scene6::listofshape2)
      .Field("listofshape3", &Scene6::listofshape3)
      .Field("listofshape4", &Scene6::listofshape4)
      .Field("listofshape5", &Scene6::listofshape5)
      .Field("listofdeco0", &Scene6::listofdeco0)
      .Field("listofdeco1", &Scene6::listofdeco1)
      .Field("listofdeco2", &Scene6::listofdeco2)
      .Field("listofdeco3", &Scene6::listofdeco3)
      .Field("listofdeco4", &Scene6::listofdeco4)
      .Field("listofdeco5", &Scene6::listofdeco5)
      .Field("listofcream", &Scene6::listofcream)
      .Field("listofpanel", &Scene6::listofpanel)
      .Field("listofjar", &Scene6::listofjar)
      .Field("listofbtn", &Scene6::listofbtn)
      .Field("RewarBtn", &Scene6::RewarBtn)
      .Field("listofmachine_obj", &Scene6::listofmachine_obj)
      .Field("listofcake_pos", &Scene6::listofcake_pos)
      .Field("listofthings", &Scene6::listofthings)
      .Field("listofpart", &Scene6::listofpart)
      .Field("Btnrext", &Scene6::Btnrext)
      .Field("BackBtn", &Scene6::BackBtn)
      .Field("AddIcon", &Scene6::AddIcon)
      .Op("machine_btn", &Scene6::machine_btn)
      .Op("btn_click", &Scene6::btn_click)
      .Op("nxt_fun", &Scene6::nxt_fun)
      .Op("ResetPosBtnFun", &Scene6::ResetPosBtnFun)
      .Op("fadein_fun", &Scene6::fadein_fun)
      .Op("NextInovek", &Scene6::NextInovek)
      .Op("check_count", &Scene6::check_count)
      .Op("wait_jar", &Scene6::wait_jar)
      .Op("wait_load", &Scene6::wait_load)
      .Op("pos_reset", &Scene6::pos_reset)
      .Op("btn_set", &Scene6::btn_set)
      .Op("wait_machine", &Scene6::wait_machine)
      .Op("fadeIn_fun", &Scene6::fadeIn_fun)
      .Op("fadeOut_fun", &Scene6::fadeOut_fun);
}

}  // namespace game
