// The UI toolkit: canvases drawn over the world with a reference resolution and width/height
// matching, rect transforms (anchors, pivot, anchored position, size), graphics (images with
// fill amount, texts) and buttons whose clicks call operations by name. The Ui service lays
// elements out in screen pixels and answers which element is under a screen point.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
struct Sprite;
class Ui;

class Canvas : public Component {
 public:
  Vector2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0: match width, 1: match height
  int sortingOrder = 0;
  ~Canvas() override;
  // Canvas units to screen pixels: 2^lerp(log2(screenW/refW), log2(screenH/refH), match).
  float scaleFactor() const;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  friend class Ui;
  Ui* ui_ = nullptr;  // set while registered; the destructor leaves if detach never came
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
  // The element's rectangle in screen pixels, through its parents up to the canvas: anchors
  // pick a region of the parent's rect, sizeDelta grows it, anchoredPosition places the
  // pivot relative to the anchors (canvas units), and localScale scales it about the pivot.
  //
  // The transform's local position moves the element too: its x and y are an offset of the
  // pivot in canvas units, added to anchoredPosition (z is ignored). Scene files place UI
  // elements with anchoredPosition and leave the position at 0; code and tweens that move a
  // UI element through its local position (a next button set to x = 602) move it on the
  // canvas, from where its anchors and anchoredPosition put it.
  Rect screenRect() const;
  // The same layout inside a given parent rectangle, `scale` pixels per canvas unit.
  Rect LayoutIn(const Rect& parent, float scale) const;
};

// Base of drawn UI elements.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;  // takes presses (and so blocks what is behind it)
};

class Image : public Graphic {
 public:
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  const Sprite* sprite = nullptr;
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool filled = false;  // the fill amount applies
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 32;
  enum class Align { Left, Center, Right };
  Align alignment = Align::Center;
  // Where the drawing backend keeps this text's picture (its own number; 0: none yet), so a
  // frame finds it without a lookup; the backend draws it again when the text changes.
  mutable std::uint32_t drawnSlot = 0;
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<PersistentCall> onClick;
  // Runs every click call, in order, then the listeners added in code (what a completed
  // press does). A call that fails is logged and the others still run.
  void Click();
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

// The scene's input event system. Presses reach the UI whether or not one exists; scenes
// carry one so that exactly one is in charge: the first enabled one on an active object, in
// load order, is the current one.
class EventSystem : public Component {
 public:
  static EventSystem* current(const World& world);
};

// The UI toolkit's input module, the event system's companion on the same object.
class InputModule : public Component {};

// A graphic to draw and where, in screen pixels.
struct DrawnGraphic {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  Rect rect;
  // Under a button that is there (enabled) but not interactable, on its own object or an
  // ancestor: drawn greyed.
  bool greyed = false;
};

// A canvas without a canvas above it is a root: its rect is the whole screen and it sets the
// scale for everything below it. A canvas nested in another is laid out like any element.
// Drawing goes canvas by canvas in sortingOrder (equal orders: the earlier made first), and
// inside a canvas depth first, so later siblings and children are drawn over earlier ones.
// The drawing order's shape (which graphics, under which buttons, laid out through which rect
// transforms) is kept until the hierarchy changes; each frame lays it out afresh.
class Ui {
 public:
  explicit Ui(World& world) : world_(world) {}
  // The topmost raycast-target graphic under the point on an active canvas, or nullptr.
  // Enabled graphics on active objects count, whatever their colour or fill amount.
  Graphic* HitTest(Vector2 screen) const;
  // The button that a press on this graphic goes to: its own or its nearest ancestor's
  // enabled button on an active object, when that one is interactable; else nullptr (the
  // graphic still takes the press).
  Button* ButtonFor(Graphic& graphic) const;
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  // The canvas an element belongs to (its nearest ancestor canvas, itself included), or
  // nullptr.
  Canvas* CanvasOf(const GameObject& object) const;
  // The screen rectangle of an object under a canvas (objects without RectTransform take
  // their parent's); the whole screen for a root canvas.
  Rect ScreenRectOf(const GameObject& object) const;
  // Every enabled graphic on an active object of an active canvas, in drawing order
  // (back to front). Fills `out`, reusing its storage.
  void DrawOrder(std::vector<DrawnGraphic>& out) const;

 private:
  friend class Canvas;
  // An active object under a root canvas, depth first.
  struct Node {
    const RectTransform* layout;  // null: its parent's rect (always so for the canvas)
    const Button* button;         // its first button: it greys the object and what it holds
    int parent;                   // node index; -1 for the canvas
    std::uint32_t firstGraphic, endGraphic;  // in graphics_
  };
  struct Root {
    Canvas* canvas;
    std::uint32_t firstNode, endNode;
    std::uint32_t firstButton, endButton;  // buttons of the objects above the canvas
  };
  Rect ScreenRect() const;
  Canvas* RootCanvasOf(const GameObject& object) const;
  bool IsRoot(const Canvas& canvas) const;
  template <class F>
  void Visit(GameObject& object, const Rect& parent, float scale, bool root, F& f) const;
  void Rebuild() const;
  void AddNode(const GameObject& object, int parent) const;
  void Forget() { built_ = false; }

  World& world_;
  std::vector<Canvas*> canvases_;
  // The drawing order's shape, as of builtVersion_.
  mutable std::vector<Root> roots_;
  mutable std::vector<Node> nodes_;
  mutable std::vector<Graphic*> graphics_;
  mutable std::vector<const Button*> aboveButtons_;
  mutable std::uint64_t builtVersion_ = 0;
  mutable bool built_ = false;
  // Per frame: the roots in drawing order, each node's rect and whether it is greyed.
  mutable std::vector<const Root*> order_;
  mutable std::vector<Rect> rects_;
  mutable std::vector<bool> greyed_;
};

template <>
struct EnumNames<Image::FillMethod> {
  static constexpr std::array<std::pair<const char*, Image::FillMethod>, 3> values{{
      {"horizontal", Image::FillMethod::Horizontal},
      {"vertical", Image::FillMethod::Vertical},
      {"radial360", Image::FillMethod::Radial360},
  }};
};

template <>
struct EnumNames<Text::Align> {
  static constexpr std::array<std::pair<const char*, Text::Align>, 3> values{{
      {"left", Text::Align::Left},
      {"center", Text::Align::Center},
      {"right", Text::Align::Right},
  }};
};

void RegisterUiTypes(Registry& registry);

}  // namespace engine
