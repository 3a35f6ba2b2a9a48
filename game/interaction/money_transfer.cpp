// The money drop and the next button sliding in.
#include "game/interaction/money_transfer.h"

#include <string>

#include "game/interaction/drag.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// The scene must hold these objects; one missing is a setup error, not a crash.
engine::GameObject* Required(engine::World& world, const char* name) {
  engine::GameObject* object = world.Find(name);
  if (!object) world.log().Error(std::string("Money_Transfer: no active object named ") + name);
  return object;
}

}  // namespace

void Money_Transfer::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& money = other.gameObject();
  if (!money.CompareTag(kPayerTag)) return;
  engine::World& w = world();
  const engine::Vector3 here = transform().position();

  if (auto* indicator = Required(w, kIndicatorName))
    if (auto* renderer = indicator->GetComponent<engine::SpriteRenderer>())
      renderer->SetEnabled(false);
  if (auto* hit = Required(w, kHitName)) {
    hit->transform().SetPosition(here);
    if (auto* particles = hit->GetComponent<engine::ParticleSystem>()) particles->Play();
  }
  // Without its drag the money stays here: the release no longer sends it back.
  if (auto* drag = money.GetComponent<Drag>()) w.Destroy(*drag);
  money.transform().SetPosition(here);
  if (auto* renderer = money.GetComponent<engine::SpriteRenderer>()) renderer->sortingOrder = 3;
  money.transform().localScale = {0.8f, 0.8f, 0.8f};
  Invoke("Next", kNextDelay);
}

void Money_Transfer::Next() {
  if (auto* button = Required(world(), kNextButtonName))
    world().tweens().MoveLocalX(*button, kNextButtonX,
                                {.duration = 1, .ease = engine::Ease::EaseInOutBounce});
}

}  // namespace game
