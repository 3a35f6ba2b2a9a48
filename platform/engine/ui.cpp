// The UI toolkit (being completed).
#include "platform/engine/ui.h"

#include <algorithm>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace engine {

float Canvas::scaleFactor() const { return 1; }
void Canvas::OnAttach() { world().ui().canvases_.push_back(this); }
void Canvas::OnDetach() { std::erase(world().ui().canvases_, this); }
Rect RectTransform::screenRect() const { return {}; }
void Button::Click() {
  for (const auto& call : onClick) call.Invoke();
}
Graphic* Ui::HitTest(Vector2) const { return nullptr; }
Button* Ui::ButtonFor(Graphic&) const { return nullptr; }
Canvas* Ui::CanvasOf(const GameObject&) const { return nullptr; }

void RegisterUiTypes(Registry& registry) {
  registry.Add<Canvas>("Canvas");
  registry.Add<RectTransform>("RectTransform");
  registry.Add<Graphic>("Graphic");
  registry.Add<Image>("Image").Base<Graphic>();
  registry.Add<Text>("Text").Base<Graphic>();
  registry.Add<Button>("Button").Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
}

}  // namespace engine
