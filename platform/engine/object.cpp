// Objects, components and transforms.
#include "platform/engine/object.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace engine {

// ---- Transform ----

namespace {
// Composes transforms up the parent chain, runs named operations on components and keeps an
// object's effective active state in step with its ancestors. World positions and matrices are
// computed on demand from local values, with nothing cached, so a change to a parent shows at the
// next read. Component methods look operation names up in the component's TypeInfo, then hand
// delays and routines to the world's scheduler and routine runner. SetActive and SetParent both
// end in RefreshActive, which notifies the world and then walks down the children.
Transform::Affine Identity() {
  Transform::Affine a{};
  a.m[0][0] = a.m[1][1] = a.m[2][2] = 1;
  return a;
}
}  // namespace

Vector3 Transform::Affine::Apply(Vector3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x,
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
}

// Composes so that the child acts first: a.Then(c).Apply(p) equals a.Apply(c.Apply(p)). Swapping
// the two gives a different result as soon as rotation or scale is involved.
Transform::Affine Transform::Affine::Then(const Affine& c) const {
  Affine r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = m[i][0] * c.m[0][j] + m[i][1] * c.m[1][j] + m[i][2] * c.m[2][j];
  // The child's origin is a point in this space, so it takes the full Apply, translation included.
  r.t = Apply(c.t);
  return r;
}

// Inverts the 3x3 part as its adjugate over the determinant, then derives the translation that
// undoes t.
Transform::Affine Transform::Affine::Inverse() const {
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Affine r{};
  // The identity returned here also has zero translation, so a point put through it comes back
  // unchanged.
  if (std::fabs(det) < 1e-12f) return Identity();  // a zero scale has no inverse
  const float inv = 1.0f / det;
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
  r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
  r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
  Affine lin = r;
  lin.t = {};
  // p = M * q + t gives q = M^-1 * p - M^-1 * t, so the new translation is the old one through the
  // inverted linear part, negated.
  const Vector3 nt = lin.Apply(t);
  r.t = {-nt.x, -nt.y, -nt.z};
  return r;
}

Transform::Affine Transform::LocalMatrix() const {
  // Rotation applied z first, then x, then y: R = Ry * Rx * Rz; then scale.
  const float x = localEulerAngles.x * math::kDeg2Rad, y = localEulerAngles.y * math::kDeg2Rad,
              z = localEulerAngles.z * math::kDeg2Rad;
  const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y),
              cz = std::cos(z), sz = std::sin(z);
  float r[3][3] = {{cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
                   {cx * sz, cx * cz, -sx},
                   {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx}};
  Affine a{};
  const float s[3] = {localScale.x, localScale.y, localScale.z};
  // Each column is multiplied by its axis scale, so scale acts on the local point before rotation.
  // With scale x 2 and z 90 degrees, (1, 0, 0) becomes (2, 0, 0) and then (0, 2, 0).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a.m[i][j] = r[i][j] * s[j];
  a.t = localPosition;
  return a;
}

// Starts from the local matrix and puts each ancestor's in front, nearest parent first, so the
// cost grows with the depth of the object.
Transform::Affine Transform::WorldMatrix() const {
  Affine m = LocalMatrix();
  for (const GameObject* p = owner_->parent(); p; p = p->parent())
    m = p->transform().LocalMatrix().Then(m);
  return m;
}

Transform* Transform::parent() const {
  auto* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

// Only the parents' matrix is needed: the object's own rotation and scale do not move its origin.
Vector3 Transform::position() const {
  if (!owner_->parent()) return localPosition;
  return owner_->parent()->transform().WorldMatrix().Apply(localPosition);
}

// Turns the world point into the parent's space before storing it. Under an unrotated parent at
// (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local (2, 0, 0).
void Transform::SetPosition(Vector3 world) {
  if (!owner_->parent()) {
    localPosition = world;
    return;
  }
  localPosition = owner_->parent()->transform().WorldMatrix().Inverse().Apply(world);
}

// Adds the Euler angles per axis up the chain, without wrapping: z 300 under a parent with z 90
// reads 390.
Vector3 Transform::eulerAngles() const {
  Vector3 sum = localEulerAngles;
  for (const GameObject* p = owner_->parent(); p; p = p->parent())
    sum = sum + p->transform().localEulerAngles;
  return sum;
}

// Multiplies scales per axis and ignores rotation, so a parent's x scale counts towards x even
// when the child is turned.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale;
  for (const GameObject* p = owner_->parent(); p; p = p->parent())
    s = s.Scaled(p->transform().localScale);
  return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return WorldMatrix().Apply(local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  return WorldMatrix().Inverse().Apply(world);
}

// ---- Component ----

static_assert(sizeof(Component) <= 56, "a component's own fields start within its first 64 bytes");

World& Component::world() const {
  return gameObject_->world();
}
std::string_view Component::typeName() const {
  return type_ ? std::string_view(type_->name) : std::string_view("(unregistered)");
}

// The flag changes before the world is told, so whatever runs from these calls already sees the
// new state. Setting the same value again does nothing, and a component whose object is not yet
// adopted gets no enable or disable notice.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  world().RefreshRunnable(*this);
  world().NoteHierarchyChanged();
  if (alive() && gameObject_->adopted_) world().NotifyEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && alive() && gameObject_->activeInHierarchy();
}

bool Component::HasOperation(std::string_view op) const {
  return type_ && type_->FindOp(op) != nullptr;
}

// Looks up the operation, fits the argument to its declared type, then starts it as a routine or
// calls it directly. True means it ran or was started without throwing; a dead component returns
// false without a log line.
bool Component::Call(std::string_view op, const Value& arg) {
  if (!alive()) return false;
  const OpInfo* info = type_ ? type_->FindOp(op) : nullptr;
  if (!info) {
    world().log().Error("no operation '" + std::string(op) + "' on " + std::string(typeName()) +
                        " of '" + gameObject_->name() + "'");
    return false;
  }
  Value converted;
  // Conversion has its own try block, so an argument that does not fit is logged as such and the
  // operation never begins.
  try {
    converted = ConvertArg(arg, info->arg);
  } catch (const std::invalid_argument& e) {
    world().log().Error("operation '" + std::string(op) + "' on " + std::string(typeName()) + ": " +
                        e.what());
    return false;
  }
  try {
    if (info->routine)
      world().routines().Start(*this, info->start(*this, converted), std::string(op));
    else
      info->call(*this, converted);
  } catch (const std::exception& e) {
    world().log().Error("operation '" + std::string(op) + "' on " + std::string(typeName()) +
                        " of '" + gameObject_->name() + "' failed: " + e.what());
    return false;
  }
  return true;
}

// The name is checked now, so an unknown operation is logged at the call that asked for it and
// nothing is scheduled.
void Component::Invoke(std::string_view op, float delay) {
  if (!HasOperation(op)) {
    world().log().Error("cannot invoke '" + std::string(op) + "': no such operation on " +
                        std::string(typeName()));
    return;
  }
  world().scheduler().Invoke(*this, std::string(op), delay);
}

void Component::InvokeRepeating(std::string_view op, float delay, float rate) {
  if (!HasOperation(op)) {
    world().log().Error("cannot invoke '" + std::string(op) + "': no such operation on " +
                        std::string(typeName()));
    return;
  }
  world().scheduler().Invoke(*this, std::string(op), delay, rate);
}

void Component::CancelInvoke() {
  world().scheduler().Cancel(*this);
}
void Component::CancelInvoke(std::string_view op) {
  world().scheduler().Cancel(*this, op);
}
bool Component::IsInvoking() const {
  return world().scheduler().IsInvoking(*this);
}
bool Component::IsInvoking(std::string_view op) const {
  return world().scheduler().IsInvoking(*this, op);
}

// The empty handle returned for an inactive object is the same kind of result the by-name overload
// gives on failure, so callers need handle only one case.
RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  if (!alive() || !gameObject_->activeInHierarchy()) {
    // As in any mature engine: an inactive object cannot run routines.
    world().log().Warning("routine '" + name + "' not started: '" + gameObject_->name() +
                          "' is inactive");
    return {};
  }
  return world().routines().Start(*this, std::move(routine), std::move(name));
}

RoutineHandle Component::StartRoutine(std::string_view op, const Value& arg) {
  const OpInfo* info = type_ ? type_->FindOp(op) : nullptr;
  if (!info || !info->routine) {
    world().log().Error("no routine '" + std::string(op) + "' on " + std::string(typeName()));
    return {};
  }
  Value converted;
  try {
    converted = ConvertArg(arg, info->arg);
  } catch (const std::invalid_argument& e) {
    world().log().Error("routine '" + std::string(op) + "': " + e.what());
    return {};
  }
  // Goes through the overload above, so the live and active check applies to named routines as
  // well.
  return StartRoutine(info->start(*this, converted), std::string(op));
}

void Component::StopRoutine(std::string_view name) {
  world().routines().Stop(*this, name);
}
void Component::StopRoutine(const RoutineHandle& handle) {
  world().routines().Stop(handle);
}
void Component::StopAllRoutines() {
  world().routines().StopAll(*this);
}

// ---- GameObject ----

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// Changes only the object's own switch; RefreshActive works out the effect. Under an inactive
// parent the switch is remembered but activeInHierarchy_ stays false. A root counts as having an
// active parent.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::SetTag(std::string tag) {
  tag_ = std::move(tag);
  world_->NoteHierarchyChanged();  // the main camera is found by its tag
}

// An object is active only when it is adopted, not being destroyed, switched on itself and under
// an active parent.
void GameObject::RefreshActive(bool parentActive) {
  const bool now = adopted_ && !destroying_ && activeSelf_ && parentActive;
  // With no change here the children's inputs have not changed either, so the walk can stop.
  if (now == activeInHierarchy_) return;
  // Stored before the notification, so callbacks that ask for the state get the new one.
  activeInHierarchy_ = now;
  world_->NoteHierarchyChanged();
  world_->NotifyActiveChanged(*this, now);
  // Children may be added or removed by the callbacks above; walk a copy.
  const auto children = children_;
  for (auto* child : children)
    if (child->parent_ == this) child->RefreshActive(activeInHierarchy_);
}

// Moves the object to the end of the new parent's child list; null makes it a root. Only the
// position can be preserved: local rotation and scale stay as they are and take effect under the
// new parent.
void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (auto* p = parent; p; p = p->parent_)
    if (p == this) return;  // an object cannot become its own descendant
  // Must be read while the old parent is still linked, as position() follows parent_.
  const Vector3 worldPos = transform_.position();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  world_->NoteHierarchyChanged();
  if (worldPositionStays) transform_.SetPosition(worldPos);
  // The new parent may differ in active state, so enable or disable callbacks can run inside this
  // call, once links and position are settled.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (auto* c : children_)
    if (c->alive() && c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::root() {
  GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

// A registered base type name matches derived components too. An unknown name gives null, just
// like a missing component.
Component* GameObject::GetComponent(std::string_view typeName) const {
  const TypeInfo* wanted = world_->registry().Find(typeName);
  if (!wanted) return nullptr;
  for (const auto& c : components_)
    if (c->alive() && c->type_ && c->type_->IsA(*wanted)) return c.get();
  return nullptr;
}

int GameObject::SendMessage(std::string_view op, const Value& arg) {
  int ran = 0;
  // The count is fixed up front, so components added by an operation do not get this message.
  // Indexing, with the size checked again each round, keeps the loop valid if the vector
  // reallocates or shrinks meanwhile.
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->alive() && c->HasOperation(op) && c->Call(op, arg)) ++ran;
  }
  return ran;
}

}  // namespace engine
