// Field codecs for the engine's own value types and references.
#include "platform/engine/codec.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/json_input.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"

namespace engine {

namespace {
float Number(const nlohmann::json& j) {
  if (!j.is_number()) throw FieldError("expected a number");
  const double v = j.get<double>();
  // This has to come before the range test, which NaN would pass because comparing it with
  // anything is false.
  if (!std::isfinite(v)) throw FieldError("expected a finite number");
  // Past the float range the value would become infinite (or worse) once stored.
  if (std::fabs(v) > std::numeric_limits<float>::max()) throw FieldError("number out of range");
  return static_cast<float>(v);
}

// Takes either letter case. The -1 lets the caller tell a bad character from the digit 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void FieldCodec<nlohmann::json>::Read(const nlohmann::json& j, nlohmann::json& out, LoadContext&) {
  out = j;
}

// Accepts a choice by its number or by its name and returns its value. A number with a fraction
// part, even 1.0, is not an integer in the JSON library and ends in the error about names.
int ReadChoice(const nlohmann::json& j, const Choice* choices, std::size_t count) {
  if (j.is_number_integer()) {
    // Compared as read: a number past int's range must not wrap onto a choice.
    if (const auto v = WholeNumberIn(j, INT32_MIN, INT32_MAX))
      for (std::size_t i = 0; i < count; ++i)
        if (choices[i].value == *v) return choices[i].value;
    // Reached both for numbers outside int's range and for those that match no entry.
    throw FieldError("no value " + j.dump() + " in this list of choices");
  }
  if (!j.is_string()) throw FieldError("expected the name of a choice");
  const auto text = j.get<std::string>();
  // Names must match exactly, including case; with duplicates the first entry wins.
  for (std::size_t i = 0; i < count; ++i)
    if (choices[i].name == text) return choices[i].value;
  throw FieldError("unknown choice \"" + text + "\"");
}

std::size_t ListSize(const nlohmann::json& j) {
  if (!j.is_array()) throw FieldError("expected a list");
  return j.size();
}

// Checks neither the type nor the index: call ListSize first and keep i below its result, since
// reading past the end of a const array is undefined.
const nlohmann::json& ListEntry(const nlohmann::json& j, std::size_t i) {
  return j[i];
}

void FieldCodec<bool>::Read(const nlohmann::json& j, bool& out, LoadContext&) {
  // Numbers are not taken as truth values: 0 and 1 are refused.
  if (!j.is_boolean()) throw FieldError("expected true or false");
  out = j.get<bool>();
}

void FieldCodec<int>::Read(const nlohmann::json& j, int& out, LoadContext&) {
  // 2.0 is refused as well, because the JSON library holds it as a floating-point number.
  if (!j.is_number_integer()) throw FieldError("expected a whole number");
  const auto v = WholeNumberIn(j, INT32_MIN, INT32_MAX);
  // A whole number such as 3000000000 ends here instead of wrapping to a negative int.
  if (!v) throw FieldError("number out of range");
  out = static_cast<int>(*v);
}

void FieldCodec<float>::Read(const nlohmann::json& j, float& out, LoadContext&) {
  out = Number(j);
}

void FieldCodec<double>::Read(const nlohmann::json& j, double& out, LoadContext&) {
  out = Number(j);
}

void FieldCodec<std::string>::Read(const nlohmann::json& j, std::string& out, LoadContext&) {
  if (!j.is_string()) throw FieldError("expected a text");
  out = j.get<std::string>();
}

void FieldCodec<Vector2>::Read(const nlohmann::json& j, Vector2& out, LoadContext&) {
  if (j.is_array() && j.size() == 2) {
    out = {Number(j[0]), Number(j[1])};
    return;
  }
  if (j.is_object() && j.contains("x") && j.contains("y")) {
    out = {Number(j["x"]), Number(j["y"])};
    return;
  }
  throw FieldError("expected [x, y]");
}

void FieldCodec<Vector3>::Read(const nlohmann::json& j, Vector3& out, LoadContext&) {
  // Two numbers are enough for a position in the plane; z is then 0. The object form below treats
  // a missing z the same way.
  if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
    out = {Number(j[0]), Number(j[1]), j.size() == 3 ? Number(j[2]) : 0.0f};
    return;
  }
  if (j.is_object() && j.contains("x") && j.contains("y")) {
    out = {Number(j["x"]), Number(j["y"]), j.contains("z") ? Number(j["z"]) : 0.0f};
    return;
  }
  throw FieldError("expected [x, y, z]");
}

void FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, LoadContext& ctx) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Components are taken as given, without clamping to 0..1; a missing alpha means opaque.
    out = {Number(j[0]), Number(j[1]), Number(j[2]), j.size() == 4 ? Number(j[3]) : 1.0f};
    return;
  }
  if (j.is_string()) {
    auto s = j.get<std::string>();
    // A colour of the palette by its name.
    if (!s.empty() && s[0] != '#') {
      // The palette entry replaces the name and then goes through the same hex parsing as a
      // literal. An entry that is not in the # form falls through to the last error.
      const std::string* digits = ctx.resources().FindColour(s);
      if (!digits) throw FieldError("no colour \"" + s + "\" in the palette (palette.json)");
      s = *digits;
    }
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      // Each pass reads one pair of digits. "#ff8000" has 7 characters, so i runs 0 to 2 and alpha
      // keeps its 1; the pair "80" gives 8 * 16 + 0 = 128, or about 0.502. With 9 characters a
      // fourth pass reads alpha.
      for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) throw FieldError("bad colour \"" + s + "\"");
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      out = {c[0], c[1], c[2], c[3]};
      return;
    }
  }
  throw FieldError("expected [r, g, b, a], \"#rrggbb\" or a colour of the palette");
}

void FieldCodec<Value>::Read(const nlohmann::json& j, Value& out, LoadContext&) {
  out = ValueFromJson(j);
}

void FieldCodec<const Sprite*>::Read(const nlohmann::json& j, const Sprite*& out,
                                     LoadContext& ctx) {
  // Null clears the field on purpose, while a name that is not found is an error; the two must not
  // be confused, since both leave a null pointer.
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a sprite name");
  out = ctx.resources().FindSprite(j.get<std::string>());
  if (!out) throw FieldError("no sprite \"" + j.get<std::string>() + "\"");
}

void FieldCodec<const AudioClip*>::Read(const nlohmann::json& j, const AudioClip*& out,
                                        LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a sound name");
  out = ctx.resources().FindClip(j.get<std::string>());
  if (!out) throw FieldError("no sound \"" + j.get<std::string>() + "\"");
}

void FieldCodec<const Prefab*>::Read(const nlohmann::json& j, const Prefab*& out,
                                     LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a resource path");
  std::string error;
  out = ctx.resources().LoadPrefab(j.get<std::string>(), &error);
  // The loader's own message is passed on, so the field error tells why the prefab failed.
  if (!out) throw FieldError(error);
}

namespace {

// The object a reference names; `typed` allows the member "type" beside "ref".
GameObject* ReferencedObject(const nlohmann::json& j, LoadContext& ctx, bool typed) {
  // A null result means only that the reference was written as null; a malformed reference or an
  // unknown id throws. Callers decide whether null is acceptable.
  if (j.is_null()) return nullptr;
  if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
    throw FieldError("expected {\"ref\": ID} or null");
  // Extra members are refused so that a misspelt "type" is reported rather than silently ignored.
  // A plain object reference may not carry "type" at all.
  for (const auto& [key, v] : j.items())
    if (key != "ref" && !(typed && key == "type"))
      throw FieldError("unknown member \"" + key + "\" of a reference to " +
                       (typed ? "a component" : "an object"));
  const auto id = j["ref"].get<std::string>();
  GameObject* o = ctx.ObjectById(id);
  if (!o) throw FieldError("no object with id \"" + id + "\"");
  return o;
}

}  // namespace

GameObject* ReadObjectRef(const nlohmann::json& j, LoadContext& ctx) {
  return ReferencedObject(j, ctx, false);
}

// Finds the component in two steps: settle which type is wanted, from the field's declared type
// and the optional "type" member, then search the referenced object for it.
Component* ReadComponentRef(const nlohmann::json& j, LoadContext& ctx, std::type_index type) {
  GameObject* o = ReferencedObject(j, ctx, true);
  if (!o) return nullptr;
  const TypeInfo* wanted = ctx.registry().Find(type);
  if (j.contains("type")) {
    if (!j["type"].is_string()) throw FieldError("\"type\" is a component type name");
    const auto name = j["type"].get<std::string>();
    const TypeInfo* named = ctx.registry().Find(name);
    if (!named) throw FieldError("unknown component type \"" + name + "\"");
    // The named type may narrow the declared one but not leave it, so the caller can cast the
    // result to the field's type. If the declared type is not registered, this check is skipped
    // and the name alone decides.
    if (wanted && !named->IsA(*wanted))
      throw FieldError("\"" + name + "\" is not a " + wanted->name);
    wanted = named;
  }
  if (!wanted) throw FieldError("reference to an unregistered component type");
  // A derived type also fits, and with several matches the first live one in the object's list is
  // taken. Name a more specific type to reach a later component of another type.
  for (const auto& c : o->components())
    if (c->alive() && c->type() && c->type()->IsA(*wanted)) return c.get();
  throw FieldError("object \"" + j["ref"].get<std::string>() + "\" has no " + wanted->name);
}

void FieldCodec<PersistentCall>::Read(const nlohmann::json& j, PersistentCall& out,
                                      LoadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("op") || !j["op"].is_string())
    throw FieldError("expected {\"target\": {\"ref\": ID, \"type\": TYPE}, \"op\": NAME}");
  for (const auto& [key, v] : j.items())
    if (key != "target" && key != "op" && key != "arg")
      throw FieldError("unknown member \"" + key + "\" of a call");
  const auto op = j["op"].get<std::string>();
  // A target without "type" means the object itself, whose one operation is SetActive. A null
  // target is not an object in JSON, so it goes on to the component path and is refused there.
  if (j["target"].is_object() && !j["target"].contains("type")) {
    GameObject* object = ReadObjectRef(j["target"], ctx);
    if (!object) throw FieldError("a call needs a target");
    if (op != "SetActive")
      throw FieldError("no operation \"" + op +
                       "\" on an object (it has SetActive; name a "
                       "component \"type\" for the others)");
    // Invoke takes the argument out with std::get<bool>, which throws on any other type, so the
    // type has to be settled here.
    if (!j.contains("arg") || !j["arg"].is_boolean())
      throw FieldError("operation \"SetActive\" takes true or false");
    out = PersistentCall{{}, op, Value{j["arg"].get<bool>()}, Ref<GameObject>(object)};
    return;
  }
  Component* target = ReadComponentRef(j["target"], ctx, typeid(Component));
  if (!target) throw FieldError("a call needs a target");
  const OpInfo* info = target->type() ? target->type()->FindOp(op) : nullptr;
  if (!info) throw FieldError("no operation \"" + op + "\" on " + std::string(target->typeName()));
  // A missing argument becomes an empty Value and still goes through the conversion, which decides
  // whether the operation accepts it.
  Value arg = j.contains("arg") ? ValueFromJson(j["arg"]) : Value{};
  try {
    // Converting while loading stores the argument in the form the operation takes, and reports a
    // misfit with the field rather than when the call is made.
    arg = ConvertArg(arg, info->arg);
  } catch (const std::invalid_argument& e) {
    throw FieldError("operation \"" + op + "\" " + e.what());
  }
  out = PersistentCall{Ref<Component>(target), op, std::move(arg)};
}

bool PersistentCall::Invoke() const {
  // A set object marks the SetActive form, so op is not looked at here. Otherwise the component is
  // called by name, and the result is false when it is gone or when Call returns false.
  if (GameObject* o = object.get()) {
    o->SetActive(std::get<bool>(arg));
    return true;
  }
  Component* c = target.get();
  return c && c->Call(op, arg);
}

}  // namespace engine
