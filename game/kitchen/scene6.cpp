// The decoration scene's controller: the stage machine, one option's dispenser sequence, the
// two fades, the ad break after the decoration stage and the hand-over of the finished cake.
#include "game/kitchen/scene6.h"

#include "game/flow/game_manager.h"
#include "game/flow/loading_in_game.h"
#include "game/kitchen/entries.h"
#include "game/kitchen/scene1.h"
#include "game/state/run.h"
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

// Runs the decoration stages from a counter kept in the run: check_count sets the screen up for
// the current stage, and nxt_fun moves on through NextInovek, which raises the counter and calls
// check_count again. In the shape and decoration stages machine_btn records the option and starts
// wait_machine, a timed sequence that moves the dispenser and swaps the layer's picture between
// two fades. The option buttons are locked until that sequence ends. A cream goes on directly
// through btn_click. At the last stage the four layer pictures are copied to the run, and the
// loading scene is opened after a delay.
constexpr const char* kNextScene = "Scene7";

engine::TweenOptions Linear(float seconds) {
  return {.duration = seconds, .ease = engine::Ease::Linear};
}

// The renderer of the layer the fades work on, while it is there.
engine::SpriteRenderer* FadedLayer(engine::World& world) {
  // The layer is looked up afresh on each call, so a fade loop that slept through the object's
  // removal gets null and ends instead of using a dead renderer.
  auto* object = Scene6::fadeout_obj(world).get();
  return object ? object->GetComponent<engine::SpriteRenderer>() : nullptr;
}

}  // namespace

int& Scene6::count(engine::World& world) {
  return Run::Of(world).decorationStage;
}

int& Scene6::value(engine::World& world) {
  return Run::Of(world).decorationOption;
}

engine::Ref<engine::GameObject>& Scene6::fadeout_obj(engine::World& world) {
  return Run::Of(world).fadingLayer;
}

std::array<const engine::Sprite*, 4>& Scene6::moveobj(engine::World& world) {
  return Run::Of(world).cakeLayers;
}

// Gives null for a kind outside 0 to 5, so -1 and 6 both fail the test before the array is
// indexed. Awake must test for that null; CheckSetup loops only over valid kinds and can
// dereference directly. The result points at the member list itself, not at a copy.
const Scene6::Sprites* Scene6::ShapesOf(int kind) const {
  const Sprites* lists[kPlan.cakeKinds] = {&listofshape0, &listofshape1, &listofshape2,
                                           &listofshape3, &listofshape4, &listofshape5};
  return kind >= 0 && kind < kPlan.cakeKinds ? lists[kind] : nullptr;
}

const Scene6::Sprites* Scene6::DecorationsOf(int kind) const {
  const Sprites* lists[kPlan.cakeKinds] = {&listofdeco0, &listofdeco1, &listofdeco2,
                                           &listofdeco3, &listofdeco4, &listofdeco5};
  return kind >= 0 && kind < kPlan.cakeKinds ? lists[kind] : nullptr;
}

// Both counters live in the run and can hold values from an earlier visit, so they are zeroed
// here, before Start passes the stage to check_count. The rest picks the cake's picture and copies
// the options of this cake kind into one flat table.
void Scene6::Awake() {
  world().log().Info("check call");
  value(world()) = 0;
  count(world()) = 0;
  const int kind = Scene1::cake_value(world());
  // Entry gives a pointer to the list's element, which is itself a sprite pointer. A null result
  // means there is no entry to use, hence the test before the dereference.
  if (const auto* sprite = kitchen::Entry(*this, listofcake, "listofcake", kind))
    Things().SetSprite(Thing::cake, *sprite);
  arrofshape = {};
  const Sprites* shapes = ShapesOf(kind);
  const Sprites* decorations = DecorationsOf(kind);
  if (shapes == nullptr || decorations == nullptr) {
    world().log().Warning("Scene6: no options for cake kind " + std::to_string(kind) +
                          "; options clear their layer");
    // The table was emptied above, so after this return each option's picture is null, and
    // wait_machine sets that null on the layer.
    return;
  }
  // Shapes fill places 0 to 5 and decorations 6 to 11, matching the values that machine_btn
  // receives: decoration 2 lands at 6 + 2 = 8. A list that is too short leaves its remaining
  // places null rather than being read past its end.
  for (int i = 0; i < kPlan.options; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (index < shapes->size()) arrofshape[index] = (*shapes)[index];
    if (index < decorations->size()) arrofshape[kPlan.options + index] = (*decorations)[index];
  }
}

void Scene6::Start() {
  world().log().Info(" Scene 6 start ");
  if (auto* holder = Things().Object(Thing::holder))
    InitialPosition = holder->transform().position();
  check_count();
}

void Scene6::CheckSetup(std::vector<std::string>& problems) const {
  Things().Check(problems, kThings);
  kitchen::ExpectAtLeast(problems, listofcake.size(), kPlan.cakeKinds, "listofcake",
                         "a picture per cake kind");
  const char* shapeNames[kPlan.cakeKinds] = {"listofshape0", "listofshape1", "listofshape2",
                                             "listofshape3", "listofshape4", "listofshape5"};
  const char* decorationNames[kPlan.cakeKinds] = {"listofdeco0", "listofdeco1", "listofdeco2",
                                                  "listofdeco3", "listofdeco4", "listofdeco5"};
  for (int kind = 0; kind < kPlan.cakeKinds; ++kind) {
    kitchen::ExpectAtLeast(problems, ShapesOf(kind)->size(), kPlan.options, shapeNames[kind],
                           "the shape options");
    kitchen::ExpectAtLeast(problems, DecorationsOf(kind)->size(), kPlan.options,
                           decorationNames[kind], "the decoration options");
  }
  // kDecoration + 1 is 2: the panel list is indexed by stage, and only stages 0 and 1 open a
  // panel, through wait_jar.
  kitchen::ExpectAtLeast(problems, listofpanel.size(), kDecoration + 1, "listofpanel",
                         "the panels of the shape and decoration stages");
  Jars().Check(problems, kJars);
  // Every option value (0 to 11) has its dispenser, its cake position and its particles.
  const std::size_t values = 2 * kPlan.options;
  kitchen::ExpectAtLeast(problems, listofmachine_obj.size(), values, "listofmachine_obj",
                         "a dispenser per option value");
  kitchen::ExpectAtLeast(problems, listofcake_pos.size(), values, "listofcake_pos",
                         "a cake position per option value");
  kitchen::ExpectAtLeast(problems, listofpart.size(), values, "listofpart",
                         "particles per option value");
  kitchen::ExpectSet(problems, Btnrext.live(), "Btnrext");
  kitchen::ExpectSet(problems, BackBtn.live(), "BackBtn");
}

// Names both scenes of the hand-over in wait_load: the loading scene, which is opened directly,
// and the scene it is told to go on to.
void Scene6::SceneTargets(std::vector<std::string>& scenes) const {
  scenes.push_back(LoadingInGame::kSceneName);
  scenes.push_back(kNextScene);
}

// ---- The options ------------------------------------------------------------------------

void Scene6::machine_btn(int val) {
  value(world()) = val;
  btn_set(false);
  Things().SetActive(Thing::next, false);
  if (auto* jar = kitchen::LiveEntry(*this, listofjar, "listofjar", count(world())))
    if (auto* animator = jar->GetComponent<engine::Animator>()) animator->SetEnabled(false);
  StartRoutine("wait_machine");
}

// The waits add up to 1.8 + 0.5 + 2.5 + 0.5 + 0.5 = 5.8 seconds from press to unlock. Tweens and
// fades run beside this routine and are not awaited, so each wait has to be at least as long as
// the movement or fade it covers. Changing a duration in the plan means checking the wait that
// goes with it.
engine::Routine Scene6::wait_machine() {
  engine::World& w = world();
  auto& tweens = w.tweens();
  const int option = value(w);
  // 1: the dispenser drops, the cake slides under it and the old layer fades out.
  if (auto* head = kitchen::LiveEntry(*this, listofmachine_obj, "listofmachine_obj", option))
    tweens.MoveLocalY(*head, kPlan.dispenserDown, Linear(kPlan.dropSeconds));
  if (auto* holder = Things().Object(Thing::holder))
    if (const float* x = kitchen::Entry(*this, listofcake_pos, "listofcake_pos", option))
      tweens.MoveLocalX(*holder, *x, Linear(kPlan.dropSeconds));
  // The fade target must be set before fadeIn_fun starts, since that routine returns at once when
  // there is no live target. fadeOut_fun later uses the same target.
  if (count(w) == kShape) fadeout_obj(w) = Things().Object(Thing::shapeLayer);
  if (count(w) == kDecoration) fadeout_obj(w) = Things().Object(Thing::decoLayer);
  StartRoutine("fadeIn_fun");
  co_await engine::WaitForSeconds{kPlan.fadedOut};

  // 2: the new layer is put in place, still unseen, with its sound and particles.
  const int stage = count(w);
  const int chosen = value(w);
  // Valid values are 0 to 11. For any other value the layer keeps its old picture, which fades
  // back in. A valid value with a null picture does change the layer: it clears it.
  const bool known = chosen >= 0 && chosen < static_cast<int>(arrofshape.size());
  const bool layered = stage == kShape || stage == kDecoration;
  if (!known && layered) kitchen::ReportEntry(*this, "arrofshape", chosen);
  const engine::Sprite* picture = known ? arrofshape[static_cast<std::size_t>(chosen)] : nullptr;
  // Indexed by stage, so the rows must stay in the order kShape, kDecoration. The layered test
  // guards the lookup, because stage 2 or 3 would read past the two rows.
  const struct {
    Thing layer;
    Thing sound;
  } stages[] = {{Thing::shapeLayer, Thing::shapeSnd}, {Thing::decoLayer, Thing::decoSnd}};
  if (layered) {
    const auto& now = stages[stage];
    if (known) Things().SetSprite(now.layer, picture);
    Things().PlaySound(now.sound);
  }
  if (auto* particles = kitchen::LiveEntry(*this, listofpart, "listofpart", chosen))
    particles->Play();
  co_await engine::WaitForSeconds{kPlan.putOn};

  // 3: it fades in.
  StartRoutine("fadeOut_fun");
  co_await engine::WaitForSeconds{kPlan.fadedIn};

  // 4: the dispensers rise.
  if (auto* particles = kitchen::LiveEntry(*this, listofpart, "listofpart", value(w)))
    particles->Stop();
  Things().StopSound(Thing::shapeSnd);
  Things().StopSound(Thing::decoSnd);
  // Raises the whole list, so the routine need not remember which head it lowered.
  pos_reset();
  co_await engine::WaitForSeconds{kPlan.raised};

  // 5: the cake slides back, on the second tween group.
  if (auto* holder = Things().Object(Thing::holder))
    w.secondTweens().MoveLocal(*holder, InitialPosition, Linear(kPlan.backSeconds));
  co_await engine::WaitForSeconds{kPlan.slidBack};

  // 6: the next choice, or the next stage.
  btn_set(true);
  Things().SetActive(Thing::next, true);
}

engine::Routine Scene6::fadeIn_fun() {
  engine::World& w = world();
  if (!fadeout_obj(w).live()) co_return;
  w.log().Info("Fade In");
  while (auto* layer = FadedLayer(w)) {
    if (layer->color.a <= 0) break;
    w.log().Info("i m in fade color");
    // Writing the whole colour also resets any tint on the layer to white; only the alpha carries
    // over from the previous pass.
    layer->color = {1, 1, 1, layer->color.a - kPlan.fadeOutStep};
    co_await engine::WaitForSeconds{kPlan.fadeOutWait};
  }
}

// The counterpart raises the alpha and reveals the new picture. From 0 it takes about 20 steps of
// 0.1 seconds, nominally 2 seconds, against the 2.5 that wait_machine waits. Raising fadeInWait to
// 0.2 would make it about 4, and the options would unlock during the fade.
engine::Routine Scene6::fadeOut_fun() {
  engine::World& w = world();
  if (!fadeout_obj(w).live()) co_return;
  while (auto* layer = FadedLayer(w)) {
    if (layer->color.a >= 1) break;
    layer->color = {1, 1, 1, layer->color.a + kPlan.fadeInStep};
    co_await engine::WaitForSeconds{kPlan.fadeInWait};
  }
}

// A single tween over 2 seconds, unlike the stepped routine whose name differs only in the capital
// letter. It works on the same target.
void Scene6::fadein_fun() {
  world().log().Info("Fade in");
  if (auto* layer = fadeout_obj(world()).get())
    world().tweens().FadeAlpha(*layer, 0, {.duration = kPlan.fadeTweenSeconds});
}

// The cream has no dispenser sequence, so the next button can appear straight away. If val has no
// entry, the layer is still enabled but keeps the picture it had.
void Scene6::btn_click(int val) {
  if (auto* cream = Things().Get<engine::SpriteRenderer>(Thing::creamLayer)) {
    cream->SetEnabled(true);
    if (const auto* sprite = kitchen::Entry(*this, listofcream, "listofcream", val))
      cream->sprite = *sprite;
  }
  Things().SetActive(Thing::next, true);
}

void Scene6::ResetPosBtnFun() {
  StopRoutine("fadeOut_fun");
  if (auto* particles = kitchen::LiveEntry(*this, listofpart, "listofpart", value(world())))
    particles->Stop();
  Things().StopSound(Thing::shapeSnd);
  Things().StopSound(Thing::decoSnd);
  btn_set(false);
  Things().SetActive(Thing::next, true);
  // A duration of 0 replaces the 0.2 seconds that pos_reset gives the same movement.
  MoveDispensers(0);
}

void Scene6::pos_reset() {
  MoveDispensers(kPlan.raiseSeconds);
}

void Scene6::MoveDispensers(float duration) {
  // Local y 0 is the raised position; wait_machine lowers a head to -0.77. Entries whose object is
  // gone are skipped.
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
  // Hidden first, because the advance may be 1.2 seconds away and a second press in that time
  // would raise the stage twice.
  Things().SetActive(Thing::next, false);
  auto* manager = engine::InstanceIn(GameManager::Instance, world());
  // The counter still holds the stage being left, so the break falls between decoration and cream.
  // Without a manager, or when no ad is due, the next stage starts at once.
  if (count(world()) == kDecoration && manager != nullptr && manager->ShouldShowAd()) {
    manager->ShowInterStatialAds(0, world().scenes().activeScene().name + "_inter", {}, 0);
    Invoke("NextInovek", kPlan.breakDelay);
  } else {
    NextInovek();
  }
}

void Scene6::NextInovek() {
  if (auto* icon = AddIcon.get()) icon->SetActive(false);
  ++count(world());
  check_count();
}

void Scene6::check_count() {
  engine::World& w = world();
  // A reference into the run, not a copy: the assignment under kDone resets the stored stage
  // itself.
  int& stage = count(w);
  w.log().Info(std::to_string(stage));
  // Everything is hidden first, so each case only has to show what its own stage needs.
  for (const auto& jar : listofjar)
    if (auto* object = jar.get()) object->SetActive(false);
  for (const auto& panel : listofpanel)
    if (auto* object = panel.get()) object->SetActive(false);
  switch (stage) {
    case kShape:
    case kDecoration:
      if (auto* jar = kitchen::LiveEntry(*this, listofjar, "listofjar", stage))
        jar->SetActive(true);
      // The panel follows the jar after 1.2 seconds. wait_jar reads the stage again when it runs
      // and opens that stage's panel.
      Invoke("wait_jar", kPlan.jarDelay);
      break;
    case kCream:
      if (auto* rect = Btnrext.get()) rect->anchoredPosition = kPlan.creamButtonAt;
      if (auto* holder = Things().Object(Thing::holder))
        w.tweens().MoveLocalX(*holder, 0, Linear(kPlan.creamHolderSeconds));
      Jars().SetActive(Jar::creamJar, true);
      break;
    case kDone: {
      value(w) = 0;
      // Reset for the next cake. The switch has already chosen its case, and check_count is not
      // called again here, so the shape stage does not reopen during the delay before loading.
      stage = kShape;
      // The finished cake, layer by layer, for the packing.
      const Thing layers[] = {Thing::cake, Thing::shapeLayer, Thing::decoLayer, Thing::creamLayer};
      auto& cake = moveobj(w);
      for (std::size_t i = 0; i < cake.size(); ++i) {
        auto* layer = Things().Get<engine::SpriteRenderer>(layers[i]);
        cake[i] = layer ? layer->sprite : nullptr;
      }
      Run::Of(w).Reach(Run::Stage::Decorated);
      Things().PlayParticles(Thing::doneBurst);
      Things().PlaySound(Thing::doneSnd);
      // The stored stage already reads 0 here, while the scene stays up for another 2.5 seconds.
      if (auto* back = BackBtn.get()) back->interactable = false;
      Invoke("wait_load", kPlan.loadDelay);
      break;
    }
    default:
      break;
  }
}

void Scene6::wait_jar() {
  if (auto* panel = kitchen::LiveEntry(*this, listofpanel, "listofpanel", count(world())))
    panel->SetActive(true);
}

void Scene6::wait_load() {
  // The destination is stored before the loading scene is requested, so it is in place when that
  // scene starts.
  LoadingInGame::sceneToBeLoad(world()) = kNextScene;
  world().scenes().LoadScene(LoadingInGame::kSceneName);
  world().log().Info("end Scene 6");
}

void RegisterScene6(engine::Registry& registry) {
  // The names given to StartRoutine, StopRoutine and Invoke above are strings that match the Op
  // names below. Renaming a method means changing both, and the compiler will not notice a
  // mismatch.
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
