// The UI toolkit: canvases drawn over the world with a reference resolution and width/height
// matching, rect transforms (anchors, pivot, anchored position, size), graphics (images with
// fill amount, texts) and buttons whose clicks call operations by name. The Ui service lays
// elements out in screen pixels and answers which element is under a screen point.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/codec.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class World;
class Registry;
struct Sprite;

class Canvas : public Component {
 public:
  Vector2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0: match width, 1: match height
  int sortingOrder = 0;
  // Canvas units to screen pixels.
  float scaleFactor() const;

 protected:
  void OnAttach() override;
  void OnDetach() override;
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
  // The element's rectangle in screen pixels, through its parents up to the canvas.
  Rect screenRect() const;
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
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<PersistentCall> onClick;
  // Runs every click call, in order (what a completed press does).
  void Click();
};

class Ui {
 public:
  explicit Ui(World& world) : world_(world) {}
  // The topmost raycast-target graphic under the point on an active canvas, or nullptr.
  Graphic* HitTest(Vector2 screen) const;
  // The button that a press on this graphic goes to: its own or its nearest ancestor's,
  // when enabled and interactable.
  Button* ButtonFor(Graphic& graphic) const;
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  // The canvas an element belongs to (its nearest ancestor canvas), or nullptr.
  Canvas* CanvasOf(const GameObject& object) const;

 private:
  friend class Canvas;
  World& world_;
  std::vector<Canvas*> canvases_;
};

void RegisterUiTypes(Registry& registry);

}  // namespace engine
