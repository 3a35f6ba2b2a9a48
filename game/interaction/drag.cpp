// Press, drag and release of the draggable ingredients and tools.
#include "game/interaction/drag.h"

#include <algorithm>

#include "game/scenes/visual.h"
#include "game/state/game_manager_state.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/input.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"

namespace game {

namespace {

// The pointer's world point through the main camera at screen depth `depth`; false without
// a main camera.
bool PointerWorldPoint(engine::World& world, float depth, engine::Vector3& out) {
  // `out` is written only on success, so callers use it behind the returned bool; without a camera
  // the press keeps the old offset.
  const engine::Camera* camera = world.mainCamera();
  if (!camera) return false;
  engine::Vector3 screen = world.input().mousePosition();
  screen.z = depth;
  out = camera->ScreenToWorldPoint(screen);
  return true;
}

// Picks out the objects whose tweens a press pauses and a release resumes.
bool HasScaleScript(const engine::GameObject& object) {
  return object.GetComponent<Scale_script>() != nullptr;
}

// The drag memory lives in the game manager; a scene without one gets a clear error.
GameManagerState* DragMemory(engine::Component& drag) {
  // The result can be null after the error is logged. Callers test it and go on with the rest of
  // the press or release, just without remembering or restoring.
  GameManagerState* manager = engine::InstanceIn(GameManagerState::Live, drag.world());
  if (!manager)
    drag.world().log().Error("Drag on '" + drag.gameObject().name() +
                             "': no game manager to remember where the drag started");
  return manager;
}

template <class T>
void SetEnabledAll(const std::vector<engine::Ref<T>>& list, bool enabled) {
  for (const auto& item : list)
    if (T* c = item.get()) c->SetEnabled(enabled);
}

}  // namespace

// One value that is not zero applies all four. With only box_size2 = (2, 1) set, the held box gets
// centre (0, 0) and size (2, 1). The release then writes box_center and box_size, so these must
// hold the resting box; it is not read from the collider.
bool Drag::ChangesCollider() const {
  return !(box_center2.x == 0 && box_center2.y == 0 && box_size2.x == 0 && box_size2.y == 0);
}

bool Drag::ChangesScale() const {
  return !(scale_val.x == 0 && scale_val.y == 0);
}

void Drag::SetBox(engine::Vector2 center, engine::Vector2 size) {
  auto* box = GetComponent<engine::BoxCollider>();
  if (!box) {
    world().log().Error("Drag on '" + gameObject().name() +
                        "' has collider values but no box collider");
    return;
  }
  box->center = {center.x, center.y, 0};
  box->size = {size.x, size.y, 0};
}

// The lift adds to the current place, so a drag step sets the position from the pointer first. For
// an object without a parent, picked up at y = 1 with the pointer at 0.8, the offset is 0.2 and
// the press lifts it to 1.3. With the pointer at 1.8 the next step gives 1.8 + 0.2 + 0.3 = 2.3;
// the lifts do not add up.
void Drag::Lift() {
  const engine::Vector3 p = transform().localPosition;
  transform().localPosition = {p.x, p.y + kLift, 0};
}

void Drag::OnMouseDown() {
  if (GameManagerState::IsPopUpOn(world())) return;
  if (auto* indicator = Indicator.get()) indicator->SetActive(false);
  engine::Vector3 pointer;
  if (PointerWorldPoint(world(), screenPoint.z, pointer)) offset = transform().position() - pointer;
  world().SetCursorVisible(true);
  ActionDownEvent.Raise();
  // Taken mid-slide, the thing stays under the finger: its slide ends here.
  if (engine::Vector3 end; world().tweens().TakeOffSlide(gameObject(), end) ||
                           world().secondTweens().TakeOffSlide(gameObject(), end))
    slideEnd_ = end;
  GameManagerState* memory = DragMemory(*this);
  // Saved before the lift, so the release returns the object to where it lay and not 0.3 above it.
  // The manager holds a single position, that of the latest press.
  if (memory) memory->is_old_position = transform().position();
  Lift();
  if (ChangesCollider()) SetBox(box_center2, box_size2);
  if (ChangesScale()) {
    // Saved and put back under the same ChangesScale test, so a scale remembered for another
    // object is not applied to one that keeps its own.
    if (memory) memory->is_old_scale = transform().localScale;
    transform().localScale = {scale_val.x, scale_val.y, 0};
  }
  auto& tweens = world().tweens();
  // A scale tween left running would go on changing the object while it is held.
  if (HasScaleScript(gameObject())) tweens.Pause(gameObject());
  for (const auto& item : listofScale_Stop)
    if (auto* o = item.get()) tweens.Pause(*o);
  const std::string layer = layername.empty() ? "layer1" : layername;
  for (const auto& item : listofSortingOrder)
    if (auto* r = item.get()) r->sortingLayerName = layer;
  SetEnabledAll(listofbc_true, true);
  // These objects stay visible and just lose their collider; the list holds objects and not
  // colliders because their tweens are paused as well.
  for (const auto& item : listofbc_false) {
    auto* o = item.get();
    if (!o) continue;
    if (auto* box = o->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    if (HasScaleScript(*o)) tweens.Pause(*o);
  }
  SetEnabledAll(listofhand_true, true);
  SetEnabledAll(listofhand_false, false);
  for (const auto& item : listofaudio)
    if (auto* a = item.get()) a->Play();
}

void Drag::OnMouseDrag() {
  // The hint goes even while a pop-up covers the field.
  if (auto* indicator = Indicator.get()) indicator->SetActive(false);
  // Under a pop-up the object stays where the last step put it, and no move event is raised.
  if (GameManagerState::IsPopUpOn(world())) return;
  engine::Vector3 pointer;
  if (PointerWorldPoint(world(), screenPoint.z, pointer)) transform().SetPosition(pointer + offset);
  Lift();
  ActionMoveEvent.Raise();
}

void Drag::OnMouseUp() {
  if (GameManagerState::IsPopUpOn(world())) return;
  world().SetCursorVisible(true);
  ActionUpEvent.Raise();
  GameManagerState* memory = DragMemory(*this);
  // The slide's end goes before the remembered position, which here is just the point where the
  // slide was caught. Caught at x = 2 on its way to x = 0, the thing moves on to 0 in 0.35 s.
  if (slideEnd_) {
    // Taken from a slide and let go off its target: it slides on to its place.
    world().tweens().MoveLocal(gameObject(), *slideEnd_,
                               {.duration = kSlideOnSeconds, .ease = engine::Ease::EaseOutQuad});
    // Cleared so that a later press on the resting object ends with a return to its remembered
    // place.
    slideEnd_.reset();
  } else if (memory) {
    transform().SetPosition(memory->is_old_position);
  }
  if (ChangesCollider()) SetBox(box_center, box_size);
  auto& tweens = world().tweens();
  if (HasScaleScript(gameObject())) tweens.Resume(gameObject());
  SetEnabledAll(listofhand_true, false);
  if (ChangesScale() && memory)
    transform().localScale = {memory->is_old_scale.x, memory->is_old_scale.y, 0};
  for (const auto& item : listofScale_Stop)
    if (auto* o = item.get()) tweens.Resume(*o);
  // Released objects always sit on "Default", whatever layer they had before the press.
  for (const auto& item : listofSortingOrder)
    if (auto* r = item.get()) r->sortingLayerName = "Default";
  // The colliders come on whatever their state before the press, so an object in this list cannot
  // keep its collider off through a drag.
  for (const auto& item : listofbc_false) {
    auto* o = item.get();
    if (!o) continue;
    if (auto* box = o->GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    if (HasScaleScript(*o)) tweens.Resume(*o);
  }
  SetEnabledAll(listofhand_false, true);
}

// Unlike Drag, this one does not ask for the pop-up flag and remembers no starting place.
void drag_bitter::OnMouseDown() {
  engine::Vector3 pointer;
  if (PointerWorldPoint(world(), screenPoint.z, pointer)) offset = transform().position() - pointer;
  world().SetCursorVisible(true);
  ActionDownEvent.Raise();
  SetEnabledAll(listofanime, true);
  for (const auto& item : listofparticle)
    if (auto* p = item.get()) p->Play();
}

void drag_bitter::OnMouseDrag() {
  engine::Vector3 pointer;
  if (PointerWorldPoint(world(), screenPoint.z, pointer)) transform().SetPosition(pointer + offset);
  ActionMoveEvent.Raise();
  // The pointer's height is dropped and x is held to the rail: -4 becomes -3.46, -1 becomes -1.18,
  // and -2 stays. This happens after the move event, so its listeners still see the position
  // before the clamp.
  const engine::Vector3 p = transform().position();
  transform().SetPosition({std::clamp(p.x, kMinX, kMaxX), kRailY, 0});
}

// The tool stays on the rail where it was let go; nothing moves it back.
void drag_bitter::OnMouseUp() {
  world().SetCursorVisible(true);
  ActionUpEvent.Raise();
  SetEnabledAll(listofanime, false);
  for (const auto& item : listofparticle)
    if (auto* p = item.get()) p->Stop();
}

}  // namespace game
