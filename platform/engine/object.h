// Objects, components, transforms and live-checked references. A GameObject owns its
// components; the World owns every GameObject. References between objects are Ref<T>
// handles that read as not live once their target is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

class World;
class GameObject;
class Component;
class Collider;
class TypeInfo;
class Routine;
class RoutineHandle;
class RoutineRunner;

// Argument of an operation called by name (button, animation event, message, invocation).
using Value = std::variant<std::monostate, bool, int, float, std::string>;

// Thrown when a dead reference is dereferenced: game code catches it where a failure is
// to be ignored, as a missing optional reference is.
class DeadReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Atomic so a handle may be tested from an SDK thread while the main thread destroys its
// target; a plain load on the main thread costs the same.
struct LifeToken {
  std::atomic<bool> alive{true};
};

// Base of everything a Ref can point at.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // References outliving their target (a static instance field after its world closed)
  // read as not live.
  virtual ~Object() { life_->alive = false; }

  bool alive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& life() const { return life_; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), life_(target ? target->life() : nullptr) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
      : ptr_(other.get()), life_(other.get() ? other.token() : nullptr) {}

  bool live() const { return ptr_ != nullptr && life_->alive; }
  explicit operator bool() const { return live(); }
  // The target, or nullptr when it is gone.
  T* get() const { return live() ? ptr_ : nullptr; }
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }
  void Reset() { *this = Ref(); }

  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  const std::shared_ptr<LifeToken>& token() const { return life_; }

 private:
  T& Checked() const {
    if (!live())
      throw DeadReferenceError(ptr_ ? "reference to a destroyed object" : "empty reference");
    return *ptr_;
  }
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

// Position, rotation (Euler angles in degrees, applied z, then x, then y) and scale of an
// object relative to its parent; world values are derived through the parents.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  Vector3 localPosition;
  Vector3 localEulerAngles;
  Vector3 localScale{1, 1, 1};

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Vector3 eulerAngles() const;
  Vector3 lossyScale() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Transform* parent() const;
  GameObject& gameObject() const { return *owner_; }

  // Row-major 3x3 linear part plus translation: local to world.
  struct Affine {
    float m[3][3];
    Vector3 t;
    Vector3 Apply(Vector3 p) const;
    Affine Then(const Affine& child) const;  // this * child
    Affine Inverse() const;
  };
  Affine LocalMatrix() const;
  Affine WorldMatrix() const;

 private:
  GameObject* owner_;
};

// Per-frame hooks a component type overrides; only overriders are put on a hook's list.
enum Hook : std::uint32_t {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookOnGUI = 1u << 3,
};
inline constexpr int kHookKinds = 4;  // one list each, in the order of the bits above

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // Lifecycle hooks, all empty by default.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnMouseDown() {}
  virtual void OnMouseDrag() {}
  virtual void OnMouseUp() {}
  virtual void OnGUI() {}
  // The app went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Scene checks: a component whose fields must hold certain slots says what is missing.
  virtual void CheckSetup(std::vector<std::string>& /*problems*/) const {}
  // Scene checks, beside CheckSetup: the names of objects the component looks up by name at
  // run time (each must be an object of its scene), and the scenes its fields name as
  // hand-over targets (each must be in the build list).
  virtual void LookedUpNames(std::vector<std::string>& /*names*/) const {}
  virtual void SceneTargets(std::vector<std::string>& /*scenes*/) const {}

  GameObject& gameObject() const { return *gameObject_; }
  inline Transform& transform() const;
  World& world() const;
  const TypeInfo* type() const { return type_; }
  std::string_view typeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Calls by name, through the component type's registration table. Call returns false
  // (and logs) when the operation is unknown or the argument does not fit.
  bool Call(std::string_view op, const Value& arg = {});
  bool HasOperation(std::string_view op) const;

  // Delayed invocations on game time; they die with the component.
  void Invoke(std::string_view op, float delay);
  void InvokeRepeating(std::string_view op, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view op);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view op) const;

  // Step-wise routines; the first step runs inside the call.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  RoutineHandle StartRoutine(std::string_view op, const Value& arg = {});
  void StopRoutine(std::string_view name);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 protected:
  // Engine components register with their service here (once attached to an object) and
  // leave it on detach (when destroyed). Game components have no use for them.
  virtual void OnAttach() {}
  virtual void OnDetach() {}

 private:
  friend class World;
  friend class GameObject;
  friend class RoutineRunner;
  // Kept to 56 bytes, so that a small component's own fields share its first cache line
  // with the base.
  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  // Where its places on the hook lists are kept (the World's table; 0: on none), so that
  // leaving a list costs the same however long the list is.
  std::uint32_t hookRecord_ = 0;
  std::uint8_t hooks_ = 0;  // the hook lists it is on (none once destroyed)
  bool enabled_ = true;
  bool awoken_ = false;
  bool onEnableCalled_ = false;  // between OnEnable and OnDisable
  bool started_ = false;
  bool startQueued_ = false;
  bool ownsRoutines_ = false;  // the RoutineRunner keeps a list of its unfinished routines
};

template <class T>
constexpr std::uint32_t HookMaskOf() {
  std::uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
    mask |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
    mask |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) mask |= kHookOnGUI;
  return mask;
}

class GameObject final : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivation runs OnDisable on the enabled components of this object and its children
  // at once and stops their routines; activation runs Awake (first time) and OnEnable.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  GameObject* FindChild(std::string_view name) const;  // direct children, any state
  GameObject* root();

  World& world() const { return *world_; }
  int scene() const { return scene_; }
  bool keptAcrossLoads() const { return kept_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Room for `count` components in all, for a loader that knows how many it will add.
  void ReserveComponents(std::size_t count) { components_.reserve(count); }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // By registered type name, base types included.
  Component* GetComponent(std::string_view typeName) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args);

  // Every live component of this object that has the operation runs it.
  // Returns how many ran.
  int SendMessage(std::string_view op, const Value& arg = {});

 private:
  friend class World;
  friend class Component;
  void RefreshActive(bool parentActive);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the world adopts the object
  bool kept_ = false;
  bool adopted_ = false;            // part of the world; detached objects get no callbacks
  std::uint32_t detachedSlot_ = 0;  // its place among the detached objects until adopted
  bool destroying_ = false;
  int scene_ = -1;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const {
  return gameObject_->transform();
}

// A long-lived singleton's instance as `world` sees it: the live target when it belongs to
// `world`, else nullptr. Each world has its own (a test may keep an earlier world open while
// it starts another), so an instance of another world is no earlier copy.
template <class T>
T* InstanceIn(const Ref<T>& instance, const World& world) {
  T* target = instance.get();
  return target != nullptr && &target->world() == &world ? target : nullptr;
}

}  // namespace engine
