// The registration table and argument conversions for calls by name.
#include "platform/engine/registry.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/json_input.h"

namespace engine {

// Keeps the table of component types and turns loosely typed arguments into the exact types
// operations take. ValueFromJson makes a Value from JSON; ConvertArg must then bring it to the
// operation's declared type, because the invokers built by TypeBuilder::Op unpack it with
// std::get. Registry owns the TypeInfo records and indexes them by name and by C++ type, while
// field and operation lookups climb the chain of base types.
const char* ArgTypeName(ArgType type) {
  switch (type) {
    case ArgType::None:
      return "none";
    case ArgType::Bool:
      return "bool";
    case ArgType::Int:
      return "int";
    case ArgType::Float:
      return "float";
    case ArgType::String:
      return "string";
  }
  return "none";
}

// The cases follow the order of Value's alternatives, so reordering those means changing this
// switch too.
ArgType ArgTypeOf(const Value& value) {
  switch (value.index()) {
    case 1:
      return ArgType::Bool;
    case 2:
      return ArgType::Int;
    case 3:
      return ArgType::Float;
    case 4:
      return ArgType::String;
    default:
      return ArgType::None;
  }
}

Value ConvertArg(const Value& value, ArgType to) {
  const ArgType from = ArgTypeOf(value);
  // An operation without a parameter accepts any argument and drops it.
  if (to == ArgType::None) return {};
  if (from == to) return value;
  if (from == ArgType::None) {
    switch (to) {
      case ArgType::Bool:
        return false;
      case ArgType::Int:
        return 0;
      case ArgType::Float:
        return 0.0f;
      case ArgType::String:
        return std::string();
      case ArgType::None:
        return {};
    }
  }
  // Text is never parsed or printed: "5" does not become 5, nor 5 "5".
  if (from == ArgType::String || to == ArgType::String)
    throw std::invalid_argument(std::string("expects a ") + ArgTypeName(to) + ", got a " +
                                ArgTypeName(from));
  // A double holds every int and float exactly, so the checks below see the true value.
  double number = 0;
  if (from == ArgType::Bool) number = std::get<bool>(value) ? 1 : 0;
  if (from == ArgType::Int) number = std::get<int>(value);
  if (from == ArgType::Float) number = std::get<float>(value);
  switch (to) {
    case ArgType::Bool:
      return number != 0;
    case ArgType::Int:
      // 3.0 becomes 3 and 2.5 throws. Infinity equals its own floor, so it needs the separate
      // finite test.
      if (!std::isfinite(number) || number != std::floor(number))
        throw std::invalid_argument("expects a whole number");
      // Must precede the cast, which is undefined outside int's range: 2147483648.0f throws here.
      if (number < INT32_MIN || number > INT32_MAX)
        throw std::invalid_argument("expects a whole number from " + std::to_string(INT32_MIN) +
                                    " to " + std::to_string(INT32_MAX));
      return static_cast<int>(number);
    case ArgType::Float:
      return static_cast<float>(number);
    default:
      return {};
  }
}

Value ValueFromJson(const nlohmann::json& j) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  // Tested before is_number, which also accepts integers: 3 gives an Int, 3.0 a Float.
  if (j.is_number_integer()) {
    const auto v = WholeNumberIn(j, INT32_MIN, INT32_MAX);
    if (!v) throw FieldError("number out of range");
    return static_cast<int>(*v);
  }
  if (j.is_number()) {
    const double v = j.get<double>();
    // 1e39 is a finite double but too large for a float, so it is refused.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
      throw FieldError("number out of range");
    return static_cast<float>(v);
  }
  if (j.is_string()) return j.get<std::string>();
  throw FieldError("an argument is a bool, number or text");
}

// The most derived type is searched first, so its field hides a base's field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view op) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& o : t->ops)
      if (o.name == op) return &o;
  return nullptr;
}

// A type counts as itself. Records are compared by address, so both must come from the same
// registry.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

Registry::Registry() {
  RegisterEngineTypes(*this);
}

TypeInfo& Registry::Insert(std::unique_ptr<TypeInfo> info) {
  // Checked before anything is stored, so a duplicate name leaves the table unchanged.
  if (byName_.contains(info->name))
    throw std::logic_error("component type " + info->name + " registered twice");
  TypeInfo& ref = *info;
  byName_.emplace(ref.name, &ref);
  // emplace keeps an existing entry: a C++ type registered under a second name is still found by
  // type as the first.
  byType_.emplace(ref.cppType, &ref);
  // The record stays at its heap address when the vector grows, so the maps' pointers and the
  // builder's reference remain valid.
  types_.push_back(std::move(info));
  return ref;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// In order of registration.
std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

}  // namespace engine
