// Entries of a baking controller's lists read by a run-time index (a cake kind, an option
// value, a stage): an index the list does not cover is logged, as an empty slot is, and the
// caller skips that part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace game::kitchen {

inline void ReportEntry(const engine::Component& owner, std::string_view field, long long index) {
  owner.world().log().Error(std::string(owner.typeName()) + " on '" + owner.gameObject().name() +
                            "': " + std::string(field) + " slot " + std::to_string(index) +
                            " is empty; skipped");
}

// Entry `index` of `list`, or nullptr (logged) when the list has none.
template <class V>
const V* Entry(const engine::Component& owner, const std::vector<V>& list, std::string_view field,
               long long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    ReportEntry(owner, field, index);
    return nullptr;
  }
  return &list[static_cast<std::size_t>(index)];
}

// The live target of entry `index` of a list of handles, or nullptr (logged).
template <class T>
T* LiveEntry(const engine::Component& owner, const std::vector<engine::Ref<T>>& list,
             std::string_view field, long long index) {
  const engine::Ref<T>* entry = Entry(owner, list, field, index);
  if (entry == nullptr) return nullptr;
  if (T* target = entry->get()) return target;
  ReportEntry(owner, field, index);
  return nullptr;
}

}  // namespace game::kitchen
