// How scene-file values become field values: one FieldCodec per field type. Codecs throw
// FieldError with a plain message; the scene loader adds the scene, object, component and
// field it was reading. The JSON value is only named here: what looks into it lives in
// codec.cpp, so that a component declaring or registering its fields parses no JSON reader.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class Registry;
class Resources;
struct Sprite;
struct AudioClip;
struct Prefab;

class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a codec may ask of the loader while it reads a field.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // The object with this id in the file being loaded, or nullptr.
  virtual GameObject* ObjectById(std::string_view id) = 0;
  virtual Resources& resources() = 0;
  virtual const Registry& registry() = 0;
};

// An operation of a component, wired by name in a scene file (button clicks, animation
// events): {"target": {"ref": ID, "type": TYPE}, "op": NAME, "arg": VALUE}. A target without
// a type is the object itself, whose one operation is showing or hiding it:
// {"target": {"ref": ID}, "op": "SetActive", "arg": true}.
struct PersistentCall {
  Ref<Component> target;
  std::string op;
  Value arg;
  Ref<GameObject> object;  // set instead of `target` for the object's SetActive
  // Runs the call; false when the target is gone or the call failed.
  bool Invoke() const;
};

// Enumerations list their names for scene files by specialising EnumNames.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::values;
};

template <class T>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static const char* Name() { return "bool"; }
  static void Read(const nlohmann::json& j, bool& out, LoadContext&);
};
template <>
struct FieldCodec<int> {
  static const char* Name() { return "int"; }
  static void Read(const nlohmann::json& j, int& out, LoadContext&);
};
template <>
struct FieldCodec<float> {
  static const char* Name() { return "float"; }
  static void Read(const nlohmann::json& j, float& out, LoadContext&);
};
template <>
struct FieldCodec<double> {
  static const char* Name() { return "float"; }
  static void Read(const nlohmann::json& j, double& out, LoadContext&);
};
template <>
struct FieldCodec<std::string> {
  static const char* Name() { return "string"; }
  static void Read(const nlohmann::json& j, std::string& out, LoadContext&);
};
template <>
struct FieldCodec<Vector2> {
  static const char* Name() { return "vector2"; }
  static void Read(const nlohmann::json& j, Vector2& out, LoadContext&);
};
template <>
struct FieldCodec<Vector3> {
  static const char* Name() { return "vector3"; }
  static void Read(const nlohmann::json& j, Vector3& out, LoadContext&);
};
template <>
struct FieldCodec<Color> {
  static const char* Name() { return "color"; }
  static void Read(const nlohmann::json& j, Color& out, LoadContext&);
};
template <>
struct FieldCodec<Value> {
  static const char* Name() { return "value"; }
  static void Read(const nlohmann::json& j, Value& out, LoadContext&);
};
template <>
struct FieldCodec<nlohmann::json> {
  static const char* Name() { return "json"; }
  static void Read(const nlohmann::json& j, nlohmann::json& out, LoadContext&);
};
template <>
struct FieldCodec<const Sprite*> {
  static const char* Name() { return "sprite"; }
  static void Read(const nlohmann::json& j, const Sprite*& out, LoadContext& ctx);
};
template <>
struct FieldCodec<const AudioClip*> {
  static const char* Name() { return "audio clip"; }
  static void Read(const nlohmann::json& j, const AudioClip*& out, LoadContext& ctx);
};
template <>
struct FieldCodec<const Prefab*> {
  static const char* Name() { return "prefab"; }
  static void Read(const nlohmann::json& j, const Prefab*& out, LoadContext& ctx);
};
template <>
struct FieldCodec<PersistentCall> {
  static const char* Name() { return "call"; }
  static void Read(const nlohmann::json& j, PersistentCall& out, LoadContext& ctx);
};

// One choice of an enumeration as a scene file names it.
struct Choice {
  std::string_view name;
  int value;
};
// The value of the choice `j` names, by its name or its number; throws FieldError.
int ReadChoice(const nlohmann::json& j, const Choice* choices, std::size_t count);

template <NamedEnum E>
struct FieldCodec<E> {
  static const char* Name() { return "enum"; }
  static void Read(const nlohmann::json& j, E& out, LoadContext&) {
    constexpr auto& values = EnumNames<E>::values;
    std::array<Choice, values.size()> choices;
    for (std::size_t i = 0; i < values.size(); ++i)
      choices[i] = {values[i].first, static_cast<int>(values[i].second)};
    out = static_cast<E>(ReadChoice(j, choices.data(), choices.size()));
  }
};

// Reference to an object of the same file: {"ref": ID} or null, with no other member.
GameObject* ReadObjectRef(const nlohmann::json& j, LoadContext& ctx);
// The component of type `typeName` on the referenced object, {"ref": ID, "type": TYPE} (the
// type optional) or null; throws when absent.
Component* ReadComponentRef(const nlohmann::json& j, LoadContext& ctx, std::type_index type);

template <>
struct FieldCodec<Ref<GameObject>> {
  static const char* Name() { return "object"; }
  static void Read(const nlohmann::json& j, Ref<GameObject>& out, LoadContext& ctx) {
    out = Ref<GameObject>(ReadObjectRef(j, ctx));
  }
};

template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static const char* Name() { return "component"; }
  static void Read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
    out = Ref<T>(static_cast<T*>(ReadComponentRef(j, ctx, typeid(T))));
  }
};

// The length of the list `j`, and its entries; ListSize throws FieldError for a non-list.
std::size_t ListSize(const nlohmann::json& j);
const nlohmann::json& ListEntry(const nlohmann::json& j, std::size_t i);

template <class T>
struct FieldCodec<std::vector<T>> {
  static const char* Name() { return "list"; }
  static void Read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
    const std::size_t size = ListSize(j);
    std::vector<T> items(size);
    for (std::size_t i = 0; i < size; ++i) {
      try {
        FieldCodec<T>::Read(ListEntry(j, i), items[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("entry " + std::to_string(i) + ": " + e.what());
      }
    }
    out = std::move(items);
  }
};

}  // namespace engine
