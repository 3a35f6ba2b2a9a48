// The numbered slots of a baking-scene controller's object lists, by name. Each controller
// names its slots after the ids its scene file puts there (an enumeration whose values are the
// slot numbers) and lists, in one table, what each slot must hold; the scene check reads the
// same table. The reads log a missing part and let the caller skip its action at run time.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace engine {
class AudioSource;
class SpriteRenderer;
}  // namespace engine

namespace game::kitchen {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

// The registered name of a component type, for messages.
template <class T>
std::string TypeNameOf(const engine::World& world) {
  const engine::TypeInfo* info = world.registry().Of<T>();
  return info ? info->name : "component";
}

// What a slot must hold: any object, or an object with a component of one of these types.
enum class Holds {
  Object,
  SpriteRenderer,
  AudioSource,
  ParticleSystem,
  Animator,
  Button,
  BoxCollider,
  Image,
  NextButton,  // the next-button component (nxt_btn)
};

// One slot of a controller's list: its number (the enumeration's value), the id of what the
// scene file puts there, and what it must hold.
template <class Slot>
struct SlotSpec {
  Slot slot;
  std::string_view id;
  Holds holds;
};

// One list field of a controller, read by slot number: what the named slots below are made of.
class SlotList {
 public:
  SlotList(const engine::Component& owner, const ObjectList& list, std::string_view field)
      : owner_(owner), list_(list), field_(field) {}

  // The live object in the slot; nullptr, with an error in the log, when there is none.
  engine::GameObject* ObjectAt(std::size_t index) const;
  // The slot object's component of type T; nullptr, with an error in the log, when missing.
  template <class T>
  T* GetAt(std::size_t index) const {
    engine::GameObject* object = ObjectAt(index);
    if (!object) return nullptr;
    if (T* component = object->GetComponent<T>()) return component;
    Report(index, "has no " + TypeNameOf<T>(owner_.world()));
    return nullptr;
  }
  void SetActiveAt(std::size_t index, bool active) const;
  void ShowSpriteAt(std::size_t index, bool shown) const;
  void SetSpriteAt(std::size_t index, const engine::Sprite* sprite) const;
  void PlaySoundAt(std::size_t index) const;
  void StopSoundAt(std::size_t index) const;
  void PlayParticlesAt(std::size_t index) const;
  void StopParticlesAt(std::size_t index) const;
  void EnableAnimatorAt(std::size_t index, bool enabled) const;
  void EnableColliderAt(std::size_t index, bool enabled) const;
  void ClickableAt(std::size_t index, bool clickable) const;
  // The scene check of one slot: it holds what it must ("listofthings slot 14 (cake) has no
  // SpriteRenderer").
  void CheckAt(std::vector<std::string>& problems, std::size_t index, std::string_view id,
               Holds holds) const;

 private:
  void Report(std::size_t index, const std::string& problem) const;

  const engine::Component& owner_;
  const ObjectList& list_;
  std::string_view field_;
};

// The same list read by the controller's slot names: `Slot` is an enumeration whose values
// are the slot numbers. Each action logs and does nothing when the slot lacks its part.
template <class Slot>
class Slots : private SlotList {
 public:
  using SlotList::SlotList;

  engine::GameObject* Object(Slot slot) const { return ObjectAt(Index(slot)); }
  template <class T>
  T* Get(Slot slot) const {
    return GetAt<T>(Index(slot));
  }
  void SetActive(Slot slot, bool active) const { SetActiveAt(Index(slot), active); }
  void ShowSprite(Slot slot, bool shown) const { ShowSpriteAt(Index(slot), shown); }
  void SetSprite(Slot slot, const engine::Sprite* sprite) const {
    SetSpriteAt(Index(slot), sprite);
  }
  void PlaySound(Slot slot) const { PlaySoundAt(Index(slot)); }
  void StopSound(Slot slot) const { StopSoundAt(Index(slot)); }
  void PlayParticles(Slot slot) const { PlayParticlesAt(Index(slot)); }
  void StopParticles(Slot slot) const { StopParticlesAt(Index(slot)); }
  void EnableAnimator(Slot slot, bool enabled) const { EnableAnimatorAt(Index(slot), enabled); }
  void EnableCollider(Slot slot, bool enabled) const { EnableColliderAt(Index(slot), enabled); }
  // Whether the slot's button reacts to presses (it stays in view either way).
  void Clickable(Slot slot, bool clickable) const { ClickableAt(Index(slot), clickable); }

  // The scene check: every slot of `table` holds what it must.
  void Check(std::vector<std::string>& problems, std::span<const SlotSpec<Slot>> table) const {
    for (const auto& spec : table) CheckAt(problems, Index(spec.slot), spec.id, spec.holds);
  }

 private:
  static std::size_t Index(Slot slot) { return static_cast<std::size_t>(slot); }
};

// A scene completed before shows its next button from the start: at x = 602 on the canvas
// (the local position of a UI element moves it there, see ui.h), at its own height.
inline constexpr float kNextButtonX = 602;
void PlaceNextButton(engine::GameObject& button);

// Scene checks of single fields: set, and holding what the controller uses.
void ExpectSet(std::vector<std::string>& problems, bool set, std::string_view field);
void ExpectAtLeast(std::vector<std::string>& problems, std::size_t size, std::size_t needed,
                   std::string_view field, std::string_view what);

}  // namespace game::kitchen
