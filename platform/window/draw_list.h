// One frame of the window as a list of what is drawn, in order, made before anything is drawn:
// the scene, the services' overlays and the developer readouts all go into it. Each item is a
// few triangles (from one texture, or a plain colour) with the box it may touch on the screen,
// the part of it that covers wholly what lies under it, and a signature of everything that
// decides its pixels (its texture, corners, colours, texture coordinates). Things wholly off
// the screen are left out as they come.
//
// The frame cache (frame_cache.h) compares the signatures with the frame before's to draw
// only what changed, and draws the items it needs in batches of the same texture.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/window/textures.h"

namespace window {

struct DrawItem {
  SDL_Texture* texture = nullptr;  // null: a plain colour
  std::uint64_t signature = 0;
  std::uint32_t first = 0, count = 0;  // its triangles' vertices in DrawList::vertices()
  SDL_FRect bounds{};                  // what it may touch, on the screen
  SDL_FRect cover{};                   // what it covers wholly; empty for nothing
  // Wholly opaque everywhere it draws, so laid without blending (which changes nothing there
  // and costs a software renderer most of its time).
  bool opaque = false;
  // Each screen pixel is one of the picture's pixels (drawn at its own size on whole pixels),
  // so sampling the nearest pixel gives what smooth sampling would, for less.
  bool exact = false;
};

class DrawList {
 public:
  // Starts a frame of width × height pixels; colours go into the vertices premultiplied by
  // their alpha when the textures are.
  void Begin(int width, int height, bool premultiplied);

  // The whole screen in one colour, replacing whatever was there.
  void Clear(engine::Color color);
  void Fill(const SDL_FRect& rect, engine::Color color);
  // A frame `width` pixels wide just inside the rectangle.
  void Outline(const SDL_FRect& rect, engine::Color color, float width = 1);
  // A filled rectangle with round corners (radius in pixels).
  void RoundRect(const SDL_FRect& rect, float radius, engine::Color color);
  // The part `src` of the picture (its pixels, rows from the top) in `dst`, tinted, turned
  // `degrees` clockwise about `pivot` (from dst's top-left corner) and mirrored by `flip`, as
  // SDL_RenderCopyEx would.
  void Picture(const Texture& texture, const SDL_FRect& src, const SDL_FRect& dst,
               engine::Color tint, double degrees = 0, SDL_FPoint pivot = {},
               SDL_RendererFlip flip = SDL_FLIP_NONE);
  // The whole picture in `dst`, tinted.
  void Picture(const Texture& texture, const SDL_FRect& dst, engine::Color tint);
  // A fan round `centre` through `rim` (screen points, in order); with a texture, each point's
  // place in the picture is where it lies in `box`.
  void Fan(const Texture* texture, const SDL_FRect& box, SDL_FPoint centre,
           const std::vector<SDL_FPoint>& rim, engine::Color color);

  int width() const { return width_; }
  int height() const { return height_; }
  bool premultiplied() const { return premultiplied_; }
  const std::vector<DrawItem>& items() const { return items_; }
  const std::vector<SDL_Vertex>& vertices() const { return vertices_; }

 private:
  SDL_Color Vertex(engine::Color color) const;
  // Opens an item for the texture (null: plain), to which vertices are then added.
  void Open(const Texture* texture);
  void Point(float x, float y, SDL_Color color, float u = 0, float v = 0);
  // Closes the open item: its bounds, signature and cover; dropped when it is off the screen.
  void Close(const Texture* texture, const SDL_FRect& cover = {}, bool opaque = false,
             bool exact = false);

  int width_ = 0, height_ = 0;
  bool premultiplied_ = false;
  std::vector<DrawItem> items_;
  std::vector<SDL_Vertex> vertices_;
};

// Whether `inner` lies inside `outer` as pixels go: every pixel of `inner` has its centre
// inside `outer`.
bool Covers(const SDL_FRect& outer, const SDL_Rect& inner);

}  // namespace window
