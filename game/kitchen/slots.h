// The numbered slots of a baking-scene controller's object lists: what each slot must hold,
// checked by `--check-scenes`, and reads that log a missing slot and let the caller skip its
// action at run time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/world.h"

namespace game::kitchen {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

// The registered name of a component type, for messages.
template <class T>
std::string TypeNameOf(const engine::World& world) {
  const engine::TypeInfo* info = world.registry().Of<T>();
  return info ? info->name : "component";
}

// One list field of a controller, read slot by slot.
class Slots {
 public:
  Slots(const engine::Component& owner, const ObjectList& list, std::string_view field)
      : owner_(owner), list_(list), field_(field) {}

  // The live object in the slot; nullptr, with an error in the log, when there is none.
  engine::GameObject* Object(std::size_t index) const {
    if (index < list_.size())
      if (auto* object = list_[index].get()) return object;
    Report(index, "is empty");
    return nullptr;
  }

  // The slot object's component of type T; nullptr, with an error in the log, when missing.
  template <class T>
  T* Get(std::size_t index) const {
    engine::GameObject* object = Object(index);
    if (!object) return nullptr;
    if (T* component = object->GetComponent<T>()) return component;
    Report(index, "has no " + TypeNameOf<T>(owner_.world()));
    return nullptr;
  }

  // The common actions on a slot; each logs and does nothing when the slot lacks its part.
  void SetActive(std::size_t index, bool active) const {
    if (auto* object = Object(index)) object->SetActive(active);
  }
  void ShowSprite(std::size_t index, bool shown) const {
    if (auto* renderer = Get<engine::SpriteRenderer>(index)) renderer->SetEnabled(shown);
  }
  void PlaySound(std::size_t index) const {
    if (auto* source = Get<engine::AudioSource>(index)) source->Play();
  }

  // Scene checks: the slot must hold an object, or an object with a component of type T.
  void ExpectObject(std::vector<std::string>& problems, std::size_t index) const {
    if (index >= list_.size() || !list_[index].live())
      problems.push_back(Where(index) + " is empty");
  }
  template <class T>
  void Expect(std::vector<std::string>& problems, std::size_t index) const {
    if (index >= list_.size() || !list_[index].live())
      problems.push_back(Where(index) + " is empty (it needs a " + TypeNameOf<T>(owner_.world()) +
                         ")");
    else if (!list_[index]->GetComponent<T>())
      problems.push_back(Where(index) + " has no " + TypeNameOf<T>(owner_.world()));
  }

 private:
  std::string Where(std::size_t index) const {
    return std::string(field_) + " slot " + std::to_string(index);
  }
  void Report(std::size_t index, const std::string& problem) const {
    owner_.world().log().Error(std::string(owner_.typeName()) + " on '" +
                               owner_.gameObject().name() + "': " + Where(index) + " " + problem +
                               "; skipped");
  }

  const engine::Component& owner_;
  const ObjectList& list_;
  std::string_view field_;
};

// A scene completed before shows its next button from the start: at x = 602 on the canvas
// (the local position of a UI element moves it there, see ui.h), at its own height.
inline constexpr float kNextButtonX = 602;
inline void PlaceNextButton(engine::GameObject& button) {
  auto& at = button.transform().localPosition;
  at = {kNextButtonX, at.y, 0};
}

// Scene checks of single fields: set, and holding what the controller uses.
inline void ExpectSet(std::vector<std::string>& problems, bool set, std::string_view field) {
  if (!set) problems.push_back(std::string(field) + " is not set");
}
inline void ExpectAtLeast(std::vector<std::string>& problems, std::size_t size, std::size_t needed,
                          std::string_view field, std::string_view what) {
  if (size < needed)
    problems.push_back(std::string(field) + " has " + std::to_string(size) + " entries; it needs " +
                       std::to_string(needed) + " (" + std::string(what) + ")");
}

}  // namespace game::kitchen
