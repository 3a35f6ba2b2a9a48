// Sprite pictures as textures, each made once: an image file decoded from the asset folder,
// or a drawing composed on the CPU (platform/raster/picture.h) with its emoji from the
// colour emoji font, its word in bold type and its layers. Whatever cannot be made (a missing
// file, font or a bad description) is one warning in the log and a magenta box in its place;
// nothing here throws at the game.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/engine/log.h"
#include "platform/raster/glyphs.h"
#include "platform/raster/pixmap.h"
#include "platform/window/sdl.h"

namespace engine {
struct Sprite;
struct PixelImage;
}  // namespace engine

namespace window {

using raster::DrawShape;
using raster::EmojiBox;
using raster::FallbackPicture;
using raster::FontFiles;
using raster::Pixmap;
using raster::Premultiplied;
using raster::TextBox;

// Opened fonts, by pixel size; a font that cannot be opened is reported once.
class Fonts {
 public:
  explicit Fonts(FontFiles files);
  TTF_Font* Emoji(engine::Log& log);
  TTF_Font* Text(int pixels, engine::Log& log);
  const FontFiles& files() const { return files_; }

 private:
  TTF_Font* Open(const std::filesystem::path& file, int size, const char* what, engine::Log& log);

  FontFiles files_;
  TtfLibrary ttf_;
  FontHandle emoji_;
  std::map<int, FontHandle> text_;
  std::set<std::string> reported_;
};

// A surface as a pixmap (any SDL pixel format).
Pixmap PixmapOf(SDL_Surface& surface);
// `text` rendered in `font`, straight white (tinted where drawn); empty when it fails.
Pixmap RenderGlyphs(TTF_Font& font, const std::string& text, engine::Color color);

// Composes the CPU picture of a sprite. Problems go to `log` (the caller warns once per
// sprite); the result is always a picture to show.
class PictureMaker {
 public:
  PictureMaker(Fonts& fonts, std::filesystem::path assetRoot)
      : fonts_(fonts), root_(std::move(assetRoot)) {}
  // A "draw" sprite's picture at its pixel size, its layers drawn in order over it, or the
  // fallback. File pictures are decoded here too (their own size), from inside the asset
  // folder only. A sprite the loader refused is the fallback without a word (it was said).
  Pixmap Make(const engine::Sprite& sprite, engine::Log& log);

 private:
  Fonts& fonts_;
  std::filesystem::path root_;
};

struct Texture {
  TextureHandle handle;
  int width = 0, height = 0;
  SDL_Texture* get() const { return handle.get(); }
};

// A texture from a pixmap, blended and smoothly scaled; an empty one when the renderer
// refuses it.
Texture MakeTexture(SDL_Renderer& renderer, const Pixmap& pixmap);

class Pictures {
 public:
  Pictures(SDL_Renderer& renderer, Fonts& fonts, std::filesystem::path assetRoot)
      : renderer_(renderer), maker_(fonts, std::move(assetRoot)) {}
  // A sprite made at run time (with pixels) has its texture while its pixels live.
  const Texture& Of(const engine::Sprite& sprite, engine::Log& log);
  // A small round soft dot (white, fading to its rim), tinted per particle.
  const Texture& SoftDot();
  std::size_t size() const { return textures_.size() + runtime_.size(); }

 private:
  const Texture& OfPixels(const engine::Sprite& sprite, engine::Log& log);

  SDL_Renderer& renderer_;
  PictureMaker maker_;
  std::map<const engine::Sprite*, Texture> textures_;
  // Run-time pictures by their pixels. An entry whose pixels are gone is dropped before a
  // new one is made, so new pixels at a freed address never find an old texture.
  struct RuntimeTexture {
    std::weak_ptr<const engine::PixelImage> pixels;
    Texture texture;
  };
  std::map<const engine::PixelImage*, RuntimeTexture> runtime_;
  Texture dot_;
};

}  // namespace window
