// Reading a controller's numbered slots, and checking what they hold.
#include "game/kitchen/slots.h"

#include "game/flow/nxt_btn.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/particles.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"

namespace game::kitchen {

namespace {

// What a slot must hold: how to tell, and what messages call it.
struct Need {
  // Plain function pointers, so the lambdas stored here can capture nothing; the object and the
  // world arrive as arguments.
  bool (*has)(const engine::GameObject&);
  std::string (*name)(const engine::World&);
};

// Fixes the component type at compile time, which lets NeedFor choose among the types with a
// run-time value.
template <class T>
constexpr Need NeedOf() {
  return {[](const engine::GameObject& object) { return object.GetComponent<T>() != nullptr; },
          &TypeNameOf<T>};
}

// A new Holds value needs its own case here: without one it drops out of the switch to the last
// return, and the check accepts any object.
Need NeedFor(Holds holds) {
  switch (holds) {
    case Holds::SpriteRenderer:
      return NeedOf<engine::SpriteRenderer>();
    case Holds::AudioSource:
      return NeedOf<engine::AudioSource>();
    case Holds::ParticleSystem:
      return NeedOf<engine::ParticleSystem>();
    case Holds::Animator:
      return NeedOf<engine::Animator>();
    case Holds::Button:
      return NeedOf<engine::Button>();
    case Holds::BoxCollider:
      return NeedOf<engine::BoxCollider>();
    case Holds::Image:
      return NeedOf<engine::Image>();
    case Holds::NextButton:
      return NeedOf<nxt_btn>();
    case Holds::Object:
      break;
  }
  // No component is asked for. CheckAt has already ruled out an empty slot before it calls this
  // test, so the answer can be a plain true.
  return {[](const engine::GameObject&) { return true; },
          [](const engine::World&) { return std::string("object"); }};
}

}  // namespace

// A slot number past the end and an entry without a live object are treated alike: in a list of
// three, slot 3 is logged as empty and gives nullptr, with no read outside the list.
engine::GameObject* SlotList::ObjectAt(std::size_t index) const {
  if (index < list_.size())
    if (auto* object = list_[index].get()) return object;
  Report(index, "is empty");
  return nullptr;
}

void SlotList::SetActiveAt(std::size_t index, bool active) const {
  if (auto* object = ObjectAt(index)) object->SetActive(active);
}

void SlotList::ShowSpriteAt(std::size_t index, bool shown) const {
  if (auto* renderer = GetAt<engine::SpriteRenderer>(index)) renderer->SetEnabled(shown);
}

// Only the renderer is required. A null sprite is stored as it is and replaces the earlier
// picture, with nothing logged.
void SlotList::SetSpriteAt(std::size_t index, const engine::Sprite* sprite) const {
  if (auto* renderer = GetAt<engine::SpriteRenderer>(index)) renderer->sprite = sprite;
}

void SlotList::PlaySoundAt(std::size_t index) const {
  if (auto* source = GetAt<engine::AudioSource>(index)) source->Play();
}

void SlotList::StopSoundAt(std::size_t index) const {
  if (auto* source = GetAt<engine::AudioSource>(index)) source->Stop();
}

void SlotList::PlayParticlesAt(std::size_t index) const {
  if (auto* particles = GetAt<engine::ParticleSystem>(index)) particles->Play();
}

void SlotList::StopParticlesAt(std::size_t index) const {
  if (auto* particles = GetAt<engine::ParticleSystem>(index)) particles->Stop();
}

void SlotList::EnableAnimatorAt(std::size_t index, bool enabled) const {
  if (auto* animator = GetAt<engine::Animator>(index)) animator->SetEnabled(enabled);
}

void SlotList::EnableColliderAt(std::size_t index, bool enabled) const {
  if (auto* box = GetAt<engine::BoxCollider>(index)) box->SetEnabled(enabled);
}

void SlotList::ClickableAt(std::size_t index, bool clickable) const {
  if (auto* button = GetAt<engine::Button>(index)) button->interactable = clickable;
}

// Adds at most one problem per slot, and unlike the run-time reads it writes to the given list,
// not to the log. For slot 1 of listofbox the text starts with "listofbox slot 1 (gift1)".
void SlotList::CheckAt(std::vector<std::string>& problems, std::size_t index, std::string_view id,
                       Holds holds) const {
  const std::string where =
      std::string(field_) + " slot " + std::to_string(index) + " (" + std::string(id) + ")";
  const Need need = NeedFor(holds);
  const engine::World& world = owner_.world();
  // The order matters: the index is tested before the entry is read, and the entry must be live
  // before the next branch dereferences it.
  if (index >= list_.size() || !list_[index].live())
    problems.push_back(where + " is empty" +
                       (holds == Holds::Object ? "" : " (it needs a " + need.name(world) + ")"));
  else if (!need.has(*list_[index]))
    problems.push_back(where + " has no " + need.name(world));
}

// Names the owner's type, its object, the field and the slot, so the entry can be found in the
// scene. It only logs; the callers do the skipping by testing for nullptr.
void SlotList::Report(std::size_t index, const std::string& problem) const {
  owner_.world().log().Error(std::string(owner_.typeName()) + " on '" + owner_.gameObject().name() +
                             "': " + std::string(field_) + " slot " + std::to_string(index) + " " +
                             problem + "; skipped");
}

// Moves the button sideways only: its own y is read into the new value before the assignment,
// while z becomes 0.
void PlaceNextButton(engine::GameObject& button) {
  auto& at = button.transform().localPosition;
  at = {kNextButtonX, at.y, 0};
}

void ExpectSet(std::vector<std::string>& problems, bool set, std::string_view field) {
  if (!set) problems.push_back(std::string(field) + " is not set");
}

// Only a shortage is a problem: with 3 needed, 2 entries are reported, while 3 or more pass.
void ExpectAtLeast(std::vector<std::string>& problems, std::size_t size, std::size_t needed,
                   std::string_view field, std::string_view what) {
  if (size < needed)
    problems.push_back(std::string(field) + " has " + std::to_string(size) + " entries; it needs " +
                       std::to_string(needed) + " (" + std::string(what) + ")");
}

}  // namespace game::kitchen
