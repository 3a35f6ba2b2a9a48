// Colliders and the physics service. Box colliders overlap in x and y only (the game is flat);
// in each fixed step (frame step 4, after FixedUpdate) a pair of enabled colliders on active
// objects, at least one a trigger, that starts to overlap begins a contact and both objects
// hear OnTriggerEnter. 2D colliders on layers answer point and area queries, and every
// collider can be picked under a pointer for press, drag and release.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
class Physics;

// Base of every collider: a rectangle in the world's x/y plane at some depth.
class Collider : public Component {
 public:
  bool isTrigger = false;
  ~Collider() override;

  // The collider's world rectangle (x/y), at the object's world position and lossy scale.
  virtual Rect worldBounds() const = 0;
  // The world depth the collider sits at (the camera looks along +z, so smaller is nearer).
  virtual float worldDepth() const;
  virtual bool OverlapPoint(Vector2 point) const { return worldBounds().Contains(point); }
  virtual bool OverlapRect(const Rect& area) const { return worldBounds().Overlaps(area); }

 protected:
  void OnAttach() override;
  void OnDetach() override;
  // A disabled, deactivated or destroyed collider leaves its contacts at once.
  void OnDisable() override;

 private:
  friend class Physics;
  // Set while registered. A collider freed without being detached (its object discarded
  // by a failed load) still leaves the service, from its destructor.
  Physics* physics_ = nullptr;
  std::uint64_t serial_ = 0;  // attach order; identifies the collider in contact pairs
};

// A box; its depth is ignored for overlaps.
class BoxCollider : public Collider {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};
  Rect worldBounds() const override;
  float worldDepth() const override;
};

// Base of the colliders that answer layer queries.
class Collider2D : public Collider {
 public:
  Vector2 offset;
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size{1, 1};
  Rect worldBounds() const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  Rect worldBounds() const override;
  bool OverlapPoint(Vector2 point) const override;
  bool OverlapRect(const Rect& area) const override;
  Vector2 worldCenter() const;
  float worldRadius() const;
};

class Physics {
 public:
  explicit Physics(World& world);

  // Frame step 4, once per fixed step: begins the trigger contacts of this step.
  void FixedStep();

  // Queries over enabled 2D colliders on active objects whose layer is in the mask.
  // A single answer is the collider nearest the camera (smallest z); lists are ordered so.
  Collider2D* OverlapPoint(Vector2 point, int layerMask = ~0) const;
  std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = ~0) const;
  // The rectangle with corners a and b (in any order).
  Collider2D* OverlapArea(Vector2 a, Vector2 b, int layerMask = ~0) const;
  std::vector<Collider2D*> OverlapAreaAll(Vector2 a, Vector2 b, int layerMask = ~0) const;

  // The collider a pointer at this world point lands on, over every enabled collider on an
  // active object (triggers too): nearest the camera, then the highest sorting layer and
  // order of the object's sprite renderer (none counts as 0), then the earliest made.
  Collider* PickAt(Vector2 worldPoint) const;

  // Number of contacts in progress (pairs that overlapped in the last fixed step).
  std::size_t contactCount() const { return contacts_.size(); }
  const std::vector<Collider*>& colliders() const { return colliders_; }

 private:
  friend class Collider;
  using Pair = std::pair<std::uint64_t, std::uint64_t>;  // serials, smaller first
  struct Box {
    BoxCollider* collider;
    Rect bounds;
  };
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void LeaveContacts(const Collider& collider);
  void SendTriggerEnter(Collider& self, Collider& other);
  template <class Test>
  void Query2D(int layerMask, Test test, std::vector<Collider2D*>& out) const;

  World& world_;
  std::uint64_t nextSerial_ = 1;
  std::vector<Collider*> colliders_;      // every attached collider, in attach order
  std::vector<Collider2D*> colliders2D_;  // the 2D ones, in attach order
  std::vector<BoxCollider*> boxes_;       // the box colliders, in attach order (by serial)
  std::vector<Pair> contacts_, current_;  // sorted; current_ is scratch of the step
  std::vector<Box> scratch_;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> began_;
};

// Calls `hook` on every enabled component of a live, active object, by index so that a
// callback may add or destroy components; an error in one is logged and the rest still run.
// Stops when the object is destroyed or deactivated by a callback.
template <class F>
void SendToEnabledComponents(GameObject& object, Log& log, const char* what, F&& hook) {
  const auto& comps = object.components();
  for (std::size_t i = 0; i < comps.size(); ++i) {
    if (!object.alive() || !object.activeInHierarchy()) return;
    Component& c = *comps[i];
    if (!c.alive() || !c.enabled()) continue;
    try {
      hook(c);
    } catch (const std::exception& e) {
      log.Error(std::string(what) + " of " + std::string(c.typeName()) + " on '" + object.name() +
                "' failed: " + e.what());
    }
  }
}

void RegisterPhysicsTypes(Registry& registry);

}  // namespace engine
