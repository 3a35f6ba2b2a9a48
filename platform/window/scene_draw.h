// Drawing one frame of the world into the window's renderer: the main camera's background,
// sprite renderers and particle systems in the engine's drawing order through the main
// camera's orthographic view, then the UI canvases on top, then the immediate-mode GUI's
// buttons of its latest pass.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/engine/render.h"
#include "platform/engine/ui.h"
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
  SceneDrawer(SDL_Renderer& renderer, Pictures& pictures, TextCache& texts)
      : renderer_(renderer), pictures_(pictures), texts_(texts) {}
  // Draws into the renderer's target, `width` × `height` pixels; does not present.
  void Draw(engine::World& world, int width, int height);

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

  SDL_Renderer& renderer_;
  Pictures& pictures_;
  TextCache& texts_;
  std::vector<engine::Renderer*> renderers_;  // kept from frame to frame
  std::vector<engine::DrawnGraphic> graphics_;
  std::vector<SDL_Vertex> vertices_;
};

// A filled rectangle with round corners (radius in pixels), blended.
void FillRoundRect(SDL_Renderer& renderer, const SDL_FRect& rect, float radius, engine::Color color,
                   std::vector<SDL_Vertex>& scratch);
// Sets a texture's tint (colour and alpha, 0..1).
void Tint(SDL_Texture& texture, engine::Color color);
SDL_Color ToSdl(engine::Color color);

}  // namespace window
