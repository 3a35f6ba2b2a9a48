// Textures for the window's pictures, made in one place. Pixels go up with premultiplied alpha
// and are laid over with the matching blend (the source as it is, plus what it leaves of the
// destination), so that smooth scaling mixes a picture's edge with clear pixels without the
// dark rim straight alpha gives (a soft glow stays a glow). A renderer that cannot blend so
// (SDL's software one) gets straight alpha with each clear pixel's colour taken from its
// neighbours, which filters to the same colours at the edges.
//
// Small pictures that live as long as the window (the sprites' pictures, the particles' dot)
// share atlas pages, so that a scene draws from few textures and its sprites batch into few
// draw calls; each sits in its page with its edge pixels repeated round it, so smooth scaling
// never reaches a neighbour. Every picture made gets an id of its own, which is what the
// frame's signature names (an SDL texture's address may come back for another picture).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/pixmap.h"
#include "platform/window/sdl.h"

namespace window {

struct Texture {
  TextureHandle handle;          // a texture of its own (empty when it lives in an atlas page)
  SDL_Texture* page = nullptr;   // what it is drawn from: its own texture or the page
  SDL_Rect area{};               // where the picture lies in `page`
  int pageWidth = 0, pageHeight = 0;
  int width = 0, height = 0;     // the picture's size (area's)
  std::uint64_t id = 0;          // unique among the pictures of one window; 0: none
  // The part of the picture (its pixels) that covers wholly whatever is under it, shrunk by a
  // pixel for smooth scaling's reach: everything for an opaque picture, the band between a
  // card's round corners; empty when none.
  SDL_Rect solid{};
  SDL_Texture* get() const { return page; }
};

class TextureMaker {
 public:
  static constexpr int kPageSide = 2048;
  static constexpr int kLargestShared = 512;  // larger pictures get a texture of their own
  static constexpr int kBorder = 2;           // edge pixels repeated round a shared picture

  explicit TextureMaker(SDL_Renderer& renderer);
  TextureMaker(const TextureMaker&) = delete;
  TextureMaker& operator=(const TextureMaker&) = delete;

  // Whether pixels go up premultiplied (and blending takes them so).
  bool premultiplied() const { return premultiplied_; }
  // How textures and plain fills are laid over what is drawn.
  SDL_BlendMode blend() const { return blend_; }
  // A texture for the pixmap; `shared` puts a small one in an atlas page (for pictures that
  // live as long as the window). Empty (no page) when the renderer refuses it.
  Texture Make(const raster::Pixmap& pixmap, bool shared);
  // The pixmap's pixels as they go up: RGBA bytes, rows top to bottom.
  std::vector<std::uint8_t> Bytes(const raster::Pixmap& pixmap) const;
  std::size_t pages() const { return pages_.size(); }

 private:
  struct Page {
    TextureHandle texture;
    int side = 0;
    int shelfY = 0, shelfHeight = 0, x = 0;  // the open shelf of the packing
  };
  bool Place(Page& page, int w, int h, SDL_Point& at);
  Texture Own(const raster::Pixmap& pixmap);

  SDL_Renderer& renderer_;
  bool premultiplied_ = false;
  SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
  int pageSide_ = kPageSide;
  std::vector<Page> pages_;
  std::uint64_t nextId_ = 1;
};

// The part of a pixmap that is wholly opaque, as Texture::solid has it.
SDL_Rect SolidArea(const raster::Pixmap& pixmap);

}  // namespace window
