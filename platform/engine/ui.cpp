// UI layout in screen pixels, hit testing, drawing order and buttons.
#include "platform/engine/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace engine {

// ---- components ----

Canvas::~Canvas() {
  // `ui_` is null if the canvas was never attached or `OnDetach` has already run, so it leaves the
  // list only once.
  if (!ui_) return;
  std::erase(ui_->canvases_, this);
  ui_->Forget();
}

// Blends the width and height ratios as powers of two, so doubling one and halving the other
// cancel out at a match of 0.5. With reference 1000x1000, screen 2000x1000 and match 0.5, the logs
// are 1 and 0, their blend is 0.5 and the factor is about 1.41. Match 0 follows the width alone, 1
// the height alone.
float Canvas::scaleFactor() const {
  // A zero, negative or NaN size gives 1, as the division and logarithm below need positive
  // numbers.
  const Vector2 screen = world().backend().ScreenSize();
  if (!(screen.x > 0 && screen.y > 0 && referenceResolution.x > 0 && referenceResolution.y > 0))
    return 1;
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  return std::exp2(math::Lerp(logW, logH, math::Clamp01(matchWidthOrHeight)));
}

void Canvas::OnAttach() {
  ui_ = &world().ui();
  // Appending keeps attach order, which `HitTest` and `DrawOrder` use to settle equal sorting
  // orders.
  ui_->canvases_.push_back(this);
  ui_->Forget();
}

void Canvas::OnDetach() {
  if (!ui_) return;
  std::erase(ui_->canvases_, this);
  ui_->Forget();
  // Cleared last, so a later destructor call finds nothing to undo.
  ui_ = nullptr;
}

Rect RectTransform::screenRect() const {
  return world().ui().ScreenRectOf(gameObject());
}

// Anchors are fractions of the parent rect; offsets and `sizeDelta` are canvas units, turned into
// pixels by `scale`. In a 1000x500 parent at the origin, with anchors and pivot at 0.5,
// `sizeDelta` 100x50, no offsets, local scale 1 and `scale` 2, the pivot lands at (500, 250) and
// the rect is (400, 200, 200, 100). Anchors set apart stretch the element with its parent, and
// `sizeDelta` then adds to that span.
Rect RectTransform::LayoutIn(const Rect& parent, float scale) const {
  const Vector2 pmin = parent.min(), psize{parent.width, parent.height};
  const Vector2 amin{pmin.x + anchorMin.x * psize.x, pmin.y + anchorMin.y * psize.y};
  const Vector2 amax{pmin.x + anchorMax.x * psize.x, pmin.y + anchorMax.y * psize.y};
  // The local position is an offset of the pivot in canvas units, on top of anchoredPosition.
  const Vector3 offset = transform().localPosition;
  const Vector2 pivotAt{
      math::Lerp(amin.x, amax.x, pivot.x) + (anchoredPosition.x + offset.x) * scale,
      math::Lerp(amin.y, amax.y, pivot.y) + (anchoredPosition.y + offset.y) * scale};
  // Local scale resizes this rect about its pivot. Children see only the resulting rect, so their
  // own offsets and `sizeDelta` are not multiplied by it.
  const Vector3 s = transform().localScale;
  float w = (amax.x - amin.x + sizeDelta.x * scale) * s.x;
  float h = (amax.y - amin.y + sizeDelta.y * scale) * s.y;
  Rect r{pivotAt.x - w * pivot.x, pivotAt.y - h * pivot.y, w, h};
  // A negative size (mirrored element) still covers the same area.
  if (r.width < 0) {
    // An x of 100 with width -40 becomes x 60 with width 40.
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
  }
  return r;
}

void Button::Click() {
  // By index: a call may add listeners or destroy the button (its memory stays until the
  // end of the frame), and the remaining calls still run, as they would on a phone.
  for (std::size_t i = 0; i < onClick.size(); ++i) {
    // Copied because a call that adds to `onClick` may reallocate the vector while the call is
    // still running.
    const PersistentCall call = onClick[i];
    call.Invoke();
  }
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    // A copy for the same reason; since the size is read again on each pass, a listener added
    // during the click runs in this same click.
    const auto listener = listeners_[i];
    try {
      listener();
    } catch (const std::exception& e) {
      world().log().Error("click listener of button '" + gameObject().name() +
                          "' failed: " + e.what());
    }
  }
}

EventSystem* EventSystem::current(const World& world) {
  for (EventSystem* system : world.FindObjectsOfType<EventSystem>())
    if (system->enabled()) return system;
  return nullptr;
}

// ---- the service ----

Rect Ui::ScreenRect() const {
  const Vector2 s = world_.backend().ScreenSize();
  return {0, 0, s.x, s.y};
}

Canvas* Ui::CanvasOf(const GameObject& object) const {
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

// Keeps overwriting `root` on the way up, so the outermost canvas wins, whether enabled or not.
Canvas* Ui::RootCanvasOf(const GameObject& object) const {
  Canvas* root = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) root = c;
  return root;
}

bool Ui::IsRoot(const Canvas& canvas) const {
  // The search starts at the parent because `CanvasOf` also looks at the object it is given, and
  // would find this canvas itself.
  const GameObject* parent = canvas.gameObject().parent();
  return !parent || !CanvasOf(*parent);
}

Rect Ui::ScreenRectOf(const GameObject& object) const {
  const Canvas* root = RootCanvasOf(object);
  const float scale = root ? root->scaleFactor() : 1;
  // The chain from the root canvas (or the top object) down to this object.
  auto rectOf = [&](auto& self, const GameObject& o) -> Rect {
    // The root canvas fills the screen whatever its own RectTransform says, and nothing above it
    // affects layout. `Visit` and `DrawOrder` keep the same rule, so all three must change
    // together.
    if (root && &o == &root->gameObject()) return ScreenRect();
    const Rect parent = o.parent() ? self(self, *o.parent()) : ScreenRect();
    const auto* rt = o.GetComponent<RectTransform>();
    // An object without a RectTransform passes its parent's rect through unchanged.
    return rt ? rt->LayoutIn(parent, scale) : parent;
  };
  return rectOf(rectOf, object);
}

// Depth first over active objects: f(object, rect) for the object, then its children.
template <class F>
void Ui::Visit(GameObject& object, const Rect& parent, float scale, bool root, F& f) const {
  Rect rect = parent;
  if (!root)
    if (const auto* rt = object.GetComponent<RectTransform>()) rect = rt->LayoutIn(parent, scale);
  f(object, rect);
  const auto& children = object.children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    GameObject* child = children[i];
    if (child->alive() && child->activeInHierarchy()) Visit(*child, rect, scale, false, f);
  }
}

Graphic* Ui::HitTest(Vector2 screen) const {
  Graphic* best = nullptr;
  // Has no meaning until `best` is set, which is why `best` is tested first below; a canvas with a
  // negative order can still win.
  int bestOrder = 0;
  for (Canvas* canvas : canvases_) {
    // Nested canvases are reached through their root's walk, so only the root's sorting order
    // counts.
    if (!canvas->isActiveAndEnabled() || !IsRoot(*canvas)) continue;
    Graphic* top = nullptr;
    auto test = [&](GameObject& o, const Rect& rect) {
      // Only this object is skipped: `Visit` still goes on to its children, which may extend
      // beyond their parent's rect.
      if (!rect.Contains(screen)) return;
      for (const auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get());
            g && g->alive() && g->enabled() && g->raycastTarget)
          top = g;  // later components, siblings and children are drawn on top
    };
    Visit(canvas->gameObject(), ScreenRect(), canvas->scaleFactor(), true, test);
    // Equal orders: the later canvas is drawn last, so it is on top.
    if (top && (!best || canvas->sortingOrder >= bestOrder)) {
      best = top;
      bestOrder = canvas->sortingOrder;
    }
  }
  return best;
}

// Climbs from the graphic's own object, so a label inside a button presses that button. A disabled
// button is passed over and the search goes on to the ones above.
Button* Ui::ButtonFor(Graphic& graphic) const {
  for (const GameObject* o = &graphic.gameObject(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* b = dynamic_cast<Button*>(c.get());
      if (!b || !b->isActiveAndEnabled()) continue;
      // The nearest enabled button takes the press, and ignores it when not interactable.
      return b->interactable ? b : nullptr;
    }
  }
  return nullptr;
}

// Flattens the active hierarchy into arrays that `DrawOrder` can scan without recursion. Only
// structure is kept; rects, greying and canvas order are worked out afresh on each `DrawOrder`
// call.
void Ui::Rebuild() const {
  roots_.clear();
  nodes_.clear();
  graphics_.clear();
  aboveButtons_.clear();
  for (Canvas* canvas : canvases_) {
    if (!canvas->isActiveAndEnabled() || !IsRoot(*canvas)) continue;
    // Each root owns half-open index ranges; the two ends start at 0 and are filled in once its
    // buttons and nodes have been added.
    Root root{canvas, static_cast<std::uint32_t>(nodes_.size()), 0,
              static_cast<std::uint32_t>(aboveButtons_.size()), 0};
    // Buttons above the canvas have no node of their own, so they are listed separately for
    // greying.
    for (const GameObject* o = canvas->gameObject().parent(); o; o = o->parent())
      if (const auto* b = o->GetComponent<Button>()) aboveButtons_.push_back(b);
    root.endButton = static_cast<std::uint32_t>(aboveButtons_.size());
    AddNode(canvas->gameObject(), -1);
    root.endNode = static_cast<std::uint32_t>(nodes_.size());
    roots_.push_back(root);
  }
  rects_.resize(nodes_.size());
  greyed_.resize(nodes_.size());
  builtVersion_ = world_.hierarchyVersion();
  built_ = true;
}

// Appends the node before its children, so a parent's index is always lower than theirs. For A
// with children B and C, and D under B, the order is A, B, D, C with parents -1, 0, 1, 0.
void Ui::AddNode(const GameObject& object, int parent) const {
  const int index = static_cast<int>(nodes_.size());
  Node node{parent < 0 ? nullptr : object.GetComponent<RectTransform>(),
            object.GetComponent<Button>(), parent, static_cast<std::uint32_t>(graphics_.size()),
            0};
  // All of the object's graphics go in before any child's, which keeps the node's range
  // contiguous. Disabled ones are included, as `DrawOrder` checks `enabled()` itself.
  for (const auto& c : object.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->alive()) graphics_.push_back(g);
  node.endGraphic = static_cast<std::uint32_t>(graphics_.size());
  nodes_.push_back(node);
  for (const GameObject* child : object.children())
    if (child->alive() && child->activeInHierarchy()) AddNode(*child, index);
}

void Ui::DrawOrder(std::vector<DrawnGraphic>& out) const {
  out.clear();
  if (!built_ || builtVersion_ != world_.hierarchyVersion()) Rebuild();
  // Canvases by sortingOrder, equal ones in the order they were made: an insertion sort,
  // stable and without a buffer, over the few root canvases.
  order_.clear();
  // Orders 2, 0, 2 become 0, 2, 2 with the first 2 still ahead of the second, because the strict
  // comparison never swaps equals.
  for (const Root& root : roots_) {
    order_.push_back(&root);
    for (std::size_t i = order_.size() - 1;
         i > 0 && order_[i - 1]->canvas->sortingOrder > order_[i]->canvas->sortingOrder; --i)
      std::swap(order_[i - 1], order_[i]);
  }
  const Rect screen = ScreenRect();
  // A disabled button greys nothing; only an enabled, non-interactable one does.
  const auto greys = [](const Button* b) { return b && b->enabled() && !b->interactable; };
  for (const Root* root : order_) {
    const float scale = root->canvas->scaleFactor();
    bool above = false;
    for (std::uint32_t b = root->firstButton; b < root->endButton; ++b)
      above = above || greys(aboveButtons_[b]);
    // One forward pass is enough: the parent's rect and greyed flag were written earlier in this
    // loop. Greying therefore spreads to all descendants.
    for (std::uint32_t n = root->firstNode; n < root->endNode; ++n) {
      const Node& node = nodes_[n];
      Rect rect = screen;
      bool greyed = above;
      if (node.parent >= 0) {
        const auto p = static_cast<std::size_t>(node.parent);
        rect = node.layout ? node.layout->LayoutIn(rects_[p], scale) : rects_[p];
        greyed = greyed_[p];
      }
      greyed = greyed || greys(node.button);
      rects_[n] = rect;
      greyed_[n] = greyed;
      // Graphics come out back to front, the same order in which `HitTest` lets a later graphic
      // replace an earlier one.
      for (std::uint32_t g = node.firstGraphic; g < node.endGraphic; ++g)
        if (graphics_[g]->enabled()) out.push_back({graphics_[g], root->canvas, rect, greyed});
    }
  }
}

// Image and Text name Graphic as their base instead of listing `color` and `raycastTarget` again.
void RegisterUiTypes(Registry& registry) {
  registry.Add<Canvas>("Canvas")
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder);
  registry.Add<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
  registry.Add<Graphic>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
  registry.Add<Image>("Image")
      .Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillMethod", &Image::fillMethod)
      .Field("filled", &Image::filled);
  registry.Add<Text>("Text")
      .Base<Graphic>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment);
  registry.Add<EventSystem>("EventSystem");
  registry.Add<InputModule>("InputModule");
  registry.Add<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick);
}

}  // namespace engine
