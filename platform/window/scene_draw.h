// One frame of the world as the window draws it, put into the frame's draw list: the main
// camera's background, sprite renderers and particle systems in the engine's drawing order
// through the main camera's orthographic view, then the UI canvases on top, then the
// immediate-mode GUI's buttons of its latest pass.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "platform/window/draw_list.h"
#include "platform/window/pictures.h"
#include "platform/window/text.h"

namespace engine {
class World;
class Camera;
class SpriteRenderer;
class ParticleSystem;
}  // namespace engine

namespace window {

// How a button that is not interactable tints its graphics (and its children's).
inline constexpr engine::Color kGreyedTint{0.62f, 0.62f, 0.62f, 0.7f};

class SceneDrawer {
 public:
  SceneDrawer(Pictures& pictures, TextCache& texts) : pictures_(pictures), texts_(texts) {}
  // Puts the world's frame into `list`, which has the screen's size.
  void Record(engine::World& world, DrawList& list);

 private:
  struct View {
    const engine::Camera* camera;
    float width, height;  // of the screen, pixels
    float unitsToX = 1;   // pixels per world unit
    float unitsToY = 1;
  };
  void DrawSprite(engine::World& world, const engine::SpriteRenderer& sprite, const View& view);
  void DrawParticles(const engine::ParticleSystem& system, const View& view);
  void DrawGraphic(engine::World& world, const engine::DrawnGraphic& drawn, float screenHeight);
  void DrawImage(engine::World& world, const engine::Image& image, const SDL_FRect& rect,
                 engine::Color tint);
  void DrawText(engine::World& world, const engine::Text& text, float scale, const SDL_FRect& rect,
                engine::Color tint);
  void DrawGuiButtons(engine::World& world);

  Pictures& pictures_;
  TextCache& texts_;
  DrawList* list_ = nullptr;  // while recording
  std::vector<engine::Renderer*> renderers_;  // kept from frame to frame
  std::vector<engine::DrawnGraphic> graphics_;
  std::vector<SDL_FPoint> rim_;
};

}  // namespace window
