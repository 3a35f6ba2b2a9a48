// The registration table of every component type: its name, factory, fields (set from
// scene files) and operations (called by name from buttons, animation events, delayed
// invocations, routines started by name and messages). Built once by the program and shared
// read-only by its worlds.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {

enum class ArgType { None, Bool, Int, Float, String };
const char* ArgTypeName(ArgType type);
ArgType ArgTypeOf(const Value& value);

// Converts an argument to the type an operation takes: numbers convert among themselves,
// no argument gives the type's zero. Throws std::invalid_argument otherwise.
Value ConvertArg(const Value& value, ArgType to);
Value ValueFromJson(const nlohmann::json& j);  // throws FieldError

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
};

struct OpInfo {
  std::string name;
  ArgType arg = ArgType::None;
  bool routine = false;
  // Plain operations run `call`; routine operations return the routine from `start`.
  std::function<void(Component&, const Value&)> call;
  std::function<Routine(Component&, const Value&)> start;
};

class TypeInfo {
 public:
  std::string name;
  std::type_index cppType = typeid(void);
  const TypeInfo* base = nullptr;
  std::uint32_t hooks = 0;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  // These look through the base types too.
  const FieldInfo* FindField(std::string_view field) const;
  const OpInfo* FindOp(std::string_view op) const;
  bool IsA(const TypeInfo& other) const;
};

class Registry;

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(Registry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  template <class B>
  TypeBuilder& Base();

  template <class C, class M>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back(
        FieldInfo{name, FieldCodec<M>::Name(),
                  [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                    FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx);
                  }});
    return *this;
  }

  // void f(), void f(bool|int|float|std::string), Routine f(...) likewise.
  template <class C, class R, class... A>
  TypeBuilder& Op(std::string name, R (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    static_assert(sizeof...(A) <= 1, "operations take at most one argument");
    OpInfo op;
    op.name = std::move(name);
    if constexpr (sizeof...(A) == 1) op.arg = ArgOf<std::decay_t<A>...>();
    auto invoke = [fn](Component& c, const Value& v) -> R {
      auto& self = static_cast<T&>(c);
      if constexpr (sizeof...(A) == 0) {
        (void)v;
        return (self.*fn)();
      } else {
        return (self.*fn)(std::get<std::decay_t<A>...>(v));
      }
    };
    if constexpr (std::is_same_v<R, Routine>) {
      op.routine = true;
      op.start = invoke;
    } else {
      static_assert(std::is_void_v<R>, "operations return void or Routine");
      op.call = invoke;
    }
    info_.ops.push_back(std::move(op));
    return *this;
  }

 private:
  template <class A>
  static constexpr ArgType ArgOf() {
    if constexpr (std::is_same_v<A, bool>)
      return ArgType::Bool;
    else if constexpr (std::is_same_v<A, int>)
      return ArgType::Int;
    else if constexpr (std::is_same_v<A, float>)
      return ArgType::Float;
    else {
      static_assert(std::is_same_v<A, std::string>, "argument is bool, int, float or string");
      return ArgType::String;
    }
  }
  Registry& registry_;
  TypeInfo& info_;
};

class Registry {
 public:
  Registry();  // the engine's own component types are always present
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  template <class T>
  TypeBuilder<T> Add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cppType = typeid(T);
    info->hooks = HookMaskOf<T>();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    TypeInfo& ref = Insert(std::move(info));
    return TypeBuilder<T>(*this, ref);
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Of() const {
    return Find(std::type_index(typeid(T)));
  }
  std::vector<const TypeInfo*> All() const;

 private:
  TypeInfo& Insert(std::unique_ptr<TypeInfo> info);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  info_.base = registry_.template Of<B>();
  if (!info_.base) throw std::logic_error("base type of " + info_.name + " is not registered");
  return *this;
}

// Registers the engine's built-in component types (camera, colliders, renderers, UI, audio,
// animation, particles). Each service's source file provides its part.
void RegisterEngineTypes(Registry& registry);

}  // namespace engine
