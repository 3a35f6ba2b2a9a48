// Sprite pictures as textures, each made once: an image file decoded from the asset folder,
// or a drawing composed on the CPU (platform/raster/picture.h) with its emoji from the
// colour emoji font, its word in bold type and its layers (textures.h turns them into
// textures). Whatever cannot be made (a missing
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
#include "platform/raster/font_glyphs.h"
#include "platform/raster/glyphs.h"
#include "platform/raster/pixmap.h"
#include "platform/window/sdl.h"
#include "platform/window/textures.h"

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

// Opened fonts for words, by pixel size; a font that cannot be opened is reported once.
// (Emoji come from raster::FontGlyphs, as the album draws them: see PictureMaker.)
class Fonts {
 public:
  explicit Fonts(FontFiles files);
  TTF_Font* Text(int pixels, engine::Log& log);
  const FontFiles& files() const { return files_; }

 private:
  TTF_Font* Open(const std::filesystem::path& file, int size, const char* what, engine::Log& log);

  FontFiles files_;
  TtfLibrary ttf_;
  std::map<int, FontHandle> text_;
  std::set<std::string> reported_;
};

// A surface as a pixmap (any SDL pixel format).
Pixmap PixmapOf(SDL_Surface& surface);
// `text` rendered in `font`, straight white (tinted where drawn); empty when it fails.
Pixmap RenderGlyphs(TTF_Font& font, const std::string& text, engine::Color color);

// Composes the CPU picture of a sprite. Problems go to `log` (the caller warns once per
// sprite); the result is always a picture to show. Emoji are drawn by the same FreeType glyphs
// as the album's pictures (which read the colour font's premultiplied pixels as they are), so
// a picture looks the same in the window and in the album; words come from the window's
// fonts.
class PictureMaker {
 public:
  PictureMaker(Fonts& fonts, std::filesystem::path assetRoot)
      : fonts_(fonts), emoji_(fonts.files()), root_(std::move(assetRoot)) {}
  // A "draw" sprite's picture at its pixel size, its layers drawn in order over it, or the
  // fallback. File pictures are decoded here too (their own size), from inside the asset
  // folder only. A sprite the loader refused is the fallback without a word (it was said).
  Pixmap Make(const engine::Sprite& sprite, engine::Log& log);

 private:
  Fonts& fonts_;
  raster::FontGlyphs emoji_;
  std::filesystem::path root_;
};

class Pictures {
 public:
  Pictures(TextureMaker& textures, Fonts& fonts, std::filesystem::path assetRoot)
      : textures_(textures), maker_(fonts, std::move(assetRoot)) {}
  // A sprite's picture, made once (in an atlas page). A sprite made at run time (with pixels)
  // has a texture of its own while its pixels live.
  const Texture& Of(const engine::Sprite& sprite, engine::Log& log);
  // A small round soft dot (white, fading to its rim), tinted per particle.
  const Texture& SoftDot();
  std::size_t size() const { return made_.size() + runtime_.size(); }

 private:
  const Texture& OfPixels(const engine::Sprite& sprite, engine::Log& log);

  TextureMaker& textures_;
  PictureMaker maker_;
  std::map<const engine::Sprite*, Texture> made_;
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
