// Collider shapes, trigger contacts per fixed step, layer queries and pointer picking.
#include "platform/engine/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/world.h"

namespace engine {

namespace {
// Depths closer than this are the same depth (values pass through transform matrices).
constexpr float kDepthTie = 1e-5f;

// Takes absolute extents, so a negative scale from a mirrored object still gives a rectangle whose
// x and y are its lowest corner: c = (2, 3), w = -4, h = 2 gives {0, 2, 4, 2}.
Rect Centered(Vector2 c, float w, float h) {
  w = std::fabs(w);
  h = std::fabs(h);
  return {c.x - w / 2, c.y - h / 2, w, h};
}

// Bit n of the mask admits layer n, so mask 5 admits layers 0 and 2. The range check must come
// before the shift, since shifting a 32-bit value by a negative count or by 32 and more is
// undefined.
bool InMask(const GameObject& o, int layerMask) {
  const int layer = o.layer();
  if (layer < 0 || layer > 31) return false;
  return ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

// Corners (3, 1) and (1, 4) give {1, 1, 2, 3}; width and height never come out negative, which the
// clamp in CircleCollider2D::OverlapRect needs.
Rect AreaOf(Vector2 a, Vector2 b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}
}  // namespace

// ---- colliders ----

Collider::~Collider() {
  // After a normal detach physics_ is already null, so the collider is not removed twice.
  if (physics_) physics_->Remove(*this);
}

float Collider::worldDepth() const {
  return transform().position().z;
}

void Collider::OnAttach() {
  world().physics().Add(*this);
}

void Collider::OnDetach() {
  if (physics_) physics_->Remove(*this);
}

// The collider stays registered and only its contact pairs go. If it is enabled again while still
// overlapping, the next fixed step finds a new contact and sends OnTriggerEnter again.
void Collider::OnDisable() {
  if (physics_) physics_->LeaveContacts(*this);
}

Rect BoxCollider::worldBounds() const {
  const Vector3 scale = transform().lossyScale();
  // The centre offset is scaled but not rotated: position x 5, center x 1 and scale 2 put the
  // box's middle at x 7.
  const Vector3 c = transform().position() + center.Scaled(scale);
  return Centered(c.xy(), size.x * scale.x, size.y * scale.y);
}

float BoxCollider::worldDepth() const {
  return transform().position().z + center.z * transform().lossyScale().z;
}

Rect BoxCollider2D::worldBounds() const {
  const Vector3 scale = transform().lossyScale();
  const Vector2 c = transform().position().xy() + Vector2{offset.x * scale.x, offset.y * scale.y};
  return Centered(c, size.x * scale.x, size.y * scale.y);
}

Vector2 CircleCollider2D::worldCenter() const {
  const Vector3 scale = transform().lossyScale();
  return transform().position().xy() + Vector2{offset.x * scale.x, offset.y * scale.y};
}

// The larger axis scale counts, so the shape stays a circle under uneven scaling: radius 0.5 at
// scale (2, -3) gives 1.5.
float CircleCollider2D::worldRadius() const {
  const Vector3 scale = transform().lossyScale();
  return std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

Rect CircleCollider2D::worldBounds() const {
  const float r = worldRadius();
  return Centered(worldCenter(), 2 * r, 2 * r);
}

bool CircleCollider2D::OverlapPoint(Vector2 point) const {
  const Vector2 d = point - worldCenter();
  const float r = worldRadius();
  return d.x * d.x + d.y * d.y <= r * r;
}

bool CircleCollider2D::OverlapRect(const Rect& area) const {
  const Vector2 c = worldCenter();
  // Clamping the centre into the rectangle yields the rectangle's closest point, or the centre
  // itself when it lies inside. Centre (5, 1) against {0, 0, 4, 2} gives (4, 1), at distance 1, so
  // a radius of 1 just touches and counts.
  const Vector2 nearest{std::clamp(c.x, area.x, area.x + area.width),
                        std::clamp(c.y, area.y, area.y + area.height)};
  const Vector2 d = nearest - c;
  const float r = worldRadius();
  return d.x * d.x + d.y * d.y <= r * r;
}

// ---- the service ----

Physics::Physics(World& world) : world_(world) {}

// Serials only grow and each list is appended to, so all three lists stay in serial order;
// FixedStep needs that for its sorted pairs, and the queries for breaking ties. A collider
// attached again gets a new serial and goes to the end.
void Physics::Add(Collider& c) {
  c.physics_ = this;
  c.serial_ = nextSerial_++;
  colliders_.push_back(&c);
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) boxes_.push_back(box);
  if (auto* c2 = dynamic_cast<Collider2D*>(&c)) colliders2D_.push_back(c2);
}

// Contacts are found by serial and the lists by address, and erasing keeps the order of the rest.
// Clearing physics_ tells the destructor and OnDisable that there is nothing left to leave.
void Physics::Remove(Collider& c) {
  LeaveContacts(c);
  std::erase(colliders_, &c);
  std::erase(boxes_, &c);
  std::erase(colliders2D_, &c);
  c.physics_ = nullptr;
}

void Physics::LeaveContacts(const Collider& c) {
  const auto s = c.serial_;
  std::erase_if(contacts_, [s](const Pair& p) { return p.first == s || p.second == s; });
}

void Physics::FixedStep() {
  if (boxes_.empty() && contacts_.empty()) return;  // nothing can touch or stop touching
  scratch_.clear();
  // Bounds are computed once per box here, as the loops below test every pair: 4 enabled boxes
  // make 6 pairs.
  for (auto* b : boxes_)
    if (b->isActiveAndEnabled()) scratch_.push_back({b, b->worldBounds()});
  // boxes_ is in serial order, so the pairs come out sorted, as contacts_ is kept.
  current_.clear();
  began_.clear();
  for (std::size_t i = 0; i < scratch_.size(); ++i) {
    for (std::size_t j = i + 1; j < scratch_.size(); ++j) {
      BoxCollider& a = *scratch_[i].collider;
      BoxCollider& b = *scratch_[j].collider;
      if (!a.isTrigger && !b.isTrigger) continue;
      if (&a.gameObject() == &b.gameObject()) continue;  // an object does not touch itself
      if (!scratch_[i].bounds.Overlaps(scratch_[j].bounds)) continue;
      const Pair pair{a.serial_, b.serial_};
      current_.push_back(pair);
      // contacts_ still holds the previous step's pairs here, so a pair that goes on overlapping
      // is kept in current_ but not announced again.
      if (!std::binary_search(contacts_.begin(), contacts_.end(), pair))
        began_.emplace_back(Ref<Collider>(&a), Ref<Collider>(&b));
    }
  }
  // The swap must come before the callbacks: a collider disabled or destroyed in one erases its
  // pairs from contacts_, which has to be this step's set by then.
  std::swap(contacts_, current_);
  // Callbacks may destroy, disable or move anything; each contact checks its two
  // colliders again before it is delivered.
  for (std::size_t k = 0; k < began_.size(); ++k) {
    const Ref<Collider> a = began_[k].first, b = began_[k].second;
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    SendTriggerEnter(*a, *b);
    // The first call may have destroyed or disabled either collider, in which case the second
    // object hears nothing.
    if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    SendTriggerEnter(*b, *a);
  }
  began_.clear();
}

void Physics::SendTriggerEnter(Collider& self, Collider& other) {
  SendToEnabledComponents(self.gameObject(), world_.log(), "OnTriggerEnter", [&](Component& c) {
    // Checked for each component, because an earlier component's handler may have destroyed the
    // other collider.
    if (other.alive()) c.OnTriggerEnter(other);
  });
}

template <class Test>
void Physics::Query2D(int layerMask, Test test, std::vector<Collider2D*>& out) const {
  for (auto* c : colliders2D_)
    if (c->isActiveAndEnabled() && InMask(c->gameObject(), layerMask) && test(*c)) out.push_back(c);
  // The stable sort leaves colliders of equal depth in attach order.
  std::stable_sort(out.begin(), out.end(), [](const Collider2D* x, const Collider2D* y) {
    return x->worldDepth() < y->worldDepth();
  });
}

std::vector<Collider2D*> Physics::OverlapPointAll(Vector2 point, int layerMask) const {
  std::vector<Collider2D*> out;
  Query2D(
      layerMask, [point](const Collider2D& c) { return c.OverlapPoint(point); }, out);
  return out;
}

// The strict comparison keeps the earliest attached collider at equal depth, so the answer matches
// the first entry of OverlapPointAll without building a list.
Collider2D* Physics::OverlapPoint(Vector2 point, int layerMask) const {
  Collider2D* best = nullptr;
  for (auto* c : colliders2D_)
    if (c->isActiveAndEnabled() && InMask(c->gameObject(), layerMask) && c->OverlapPoint(point))
      if (!best || c->worldDepth() < best->worldDepth()) best = c;
  return best;
}

std::vector<Collider2D*> Physics::OverlapAreaAll(Vector2 a, Vector2 b, int layerMask) const {
  std::vector<Collider2D*> out;
  const Rect area = AreaOf(a, b);
  Query2D(
      layerMask, [&area](const Collider2D& c) { return c.OverlapRect(area); }, out);
  return out;
}

Collider2D* Physics::OverlapArea(Vector2 a, Vector2 b, int layerMask) const {
  const Rect area = AreaOf(a, b);
  Collider2D* best = nullptr;
  for (auto* c : colliders2D_)
    if (c->isActiveAndEnabled() && InMask(c->gameObject(), layerMask) && c->OverlapRect(area))
      if (!best || c->worldDepth() < best->worldDepth()) best = c;
  return best;
}

Collider* Physics::PickAt(Vector2 worldPoint) const {
  struct Order {
    int layer = 0, order = 0;
  };
  auto orderOf = [](const Collider& c) {
    const auto* r = c.gameObject().GetComponent<SpriteRenderer>();
    return r ? Order{r->sortingLayerIndex(), r->sortingOrder} : Order{};
  };
  Collider* best = nullptr;
  float bestDepth = 0;
  Order bestOrder;
  for (auto* c : colliders_) {
    if (!c->isActiveAndEnabled() || !c->OverlapPoint(worldPoint)) continue;
    const float depth = c->worldDepth();
    const Order order = orderOf(*c);
    // Clearly nearer wins outright. Depths 0 and 0.000005 differ by less than kDepthTie, so
    // sorting layer and then order decide; if those are equal too, the earlier collider stays, as
    // colliders_ is in attach order.
    bool better = !best || depth < bestDepth - kDepthTie;
    if (!better && std::fabs(depth - bestDepth) <= kDepthTie)
      better = order.layer > bestOrder.layer ||
               (order.layer == bestOrder.layer && order.order > bestOrder.order);
    if (better) {
      best = c;
      // This follows the winner even when a tie was won by sorting and the new depth is slightly
      // farther.
      bestDepth = depth;
      bestOrder = order;
    }
  }
  return best;
}

void RegisterPhysicsTypes(Registry& registry) {
  // isTrigger is registered once here, and offset once on Collider2D; the concrete types name
  // their parent through Base instead of listing these fields again.
  registry.Add<Collider>("Collider").Field("isTrigger", &Collider::isTrigger);
  registry.Add<BoxCollider>("BoxCollider")
      .Base<Collider>()
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
  registry.Add<Collider2D>("Collider2D").Base<Collider>().Field("offset", &Collider2D::offset);
  registry.Add<BoxCollider2D>("BoxCollider2D")
      .Base<Collider2D>()
      .Field("size", &BoxCollider2D::size);
  registry.Add<CircleCollider2D>("CircleCollider2D")
      .Base<Collider2D>()
      .Field("radius", &CircleCollider2D::radius);
}

}  // namespace engine
