// Sprite pictures: fonts, composition of drawings, file decoding and the texture cache.
#include "platform/window/pictures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/pixels.h"
#include "platform/engine/resources.h"
#include "platform/raster/picture.h"

namespace window {

namespace {

// Turns sprites into textures on first use and keeps them. Control enters at Pictures::Of, which
// looks in a cache and on a miss has PictureMaker compose a drawing or decode a file into a
// pixmap, then uploads it; sprites carrying their own pixels take a separate path and cache. Fonts
// opens one font per pixel size and is shared by reference, so it must outlive its users. Failures
// travel as empty values: a null font, an empty pixmap, then a fallback picture or an empty
// texture.
constexpr int kDotSize = 32;

// The window's fonts for words, FreeType's glyphs for emoji.
class FontsGlyphs : public raster::Glyphs {
 public:
  FontsGlyphs(Fonts& fonts, raster::FontGlyphs& emoji) : fonts_(fonts), emoji_(emoji) {}
  Pixmap Emoji(const std::string& emoji, engine::Log& log) override {
    return emoji_.Emoji(emoji, log);
  }
  Pixmap Words(const std::string& text, int pixels, engine::Color color,
               engine::Log& log) override {
    TTF_Font* font = fonts_.Text(pixels, log);
    return font ? RenderGlyphs(*font, text, color) : Pixmap();
  }
  int WordsWidth(const std::string& text, int pixels, engine::Log& log) override {
    TTF_Font* font = fonts_.Text(pixels, log);
    int w = 0, h = 0;
    // -1 means the width could not be measured, which keeps it apart from a real width of 0.
    return font && TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : -1;
  }

 private:
  Fonts& fonts_;
  raster::FontGlyphs& emoji_;
};

}  // namespace

Fonts::Fonts(FontFiles files) : files_(std::move(files)) {}

// The caller owns the returned font. reported_ holds "ttf" or the file's path, so each cause is
// logged once however often this is called.
TTF_Font* Fonts::Open(const std::filesystem::path& file, int size, const char* what,
                      engine::Log& log) {
  if (!ttf_.ok()) {
    if (reported_.insert("ttf").second)
      log.Warning(std::string("the font library cannot start (") + SdlError() + "); " + what +
                  " are drawn as magenta boxes");
    return nullptr;
  }
  TTF_Font* font = TTF_OpenFont(file.c_str(), size);
  if (!font && reported_.insert(file.string()).second)
    log.Warning(std::string("the ") + what + " font " + file.string() + " cannot be opened (" +
                SdlError() + "); " + what + " are drawn as magenta boxes");
  return font;
}

TTF_Font* Fonts::Text(int pixels, engine::Log& log) {
  // Clamping before the lookup makes out-of-range sizes share an entry: 0 is served as 1, and 5000
  // as 1000.
  pixels = std::clamp(pixels, 1, 1000);
  if (auto it = text_.find(pixels); it != text_.end()) return it->second.get();
  // Once the file has failed to open, no further size is tried; sizes opened earlier are still
  // served by the lookup above.
  if (reported_.contains(files_.text.string())) return nullptr;
  FontHandle font(Open(files_.text, pixels, "text", log));
  if (!font) return nullptr;
  return text_.emplace(pixels, std::move(font)).first->second.get();
}

Pixmap PixmapOf(SDL_Surface& surface) {
  // RGBA32 means the bytes lie in memory as r, g, b, a on either endianness, the order FromRgba8
  // reads.
  SurfaceHandle rgba(SDL_ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return {};
  if (SDL_LockSurface(rgba.get()) != 0) return {};
  Pixmap out = Pixmap::FromRgba8(static_cast<const std::uint8_t*>(rgba->pixels), rgba->w, rgba->h,
                                 rgba->pitch);
  SDL_UnlockSurface(rgba.get());
  return out;
}

Pixmap RenderGlyphs(TTF_Font& font, const std::string& text, engine::Color color) {
  // Clamping first keeps the result within a Uint8; 0.5 gives 127.5, which rounds to 128.
  const auto byte = [](float v) {
    return static_cast<Uint8>(std::lround(engine::math::Clamp01(v) * 255));
  };
  const SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
  SurfaceHandle surface(TTF_RenderUTF8_Blended(&font, text.c_str(), c));
  if (!surface) return {};
  return PixmapOf(*surface);
}

Pixmap PictureMaker::Make(const engine::Sprite& sprite, engine::Log& log) {
  const int w = raster::PictureSide(sprite.sizePixels.x),
            h = raster::PictureSide(sprite.sizePixels.y);
  // What the loader refused, it has reported already.
  if (!sprite.problem.empty()) return FallbackPicture(w, h);
  const std::string where = "sprite \"" + sprite.name + "\": ";
  engine::Picture picture;
  std::filesystem::path path;
  try {
    picture = engine::ParsePicture(sprite.picture);
    if (!picture.isFile()) {
      FontsGlyphs glyphs(fonts_, emoji_);
      return raster::MakeDrawing(picture.drawing, w, h, glyphs, log);
    }
    path = engine::FileInside(root_, picture.file);
  } catch (const std::exception& e) {
    log.Warning(where + e.what() + "; it is drawn as a magenta box");
    return FallbackPicture(w, h);
  }
  SurfaceHandle surface(IMG_Load(path.c_str()));
  Pixmap out = surface ? PixmapOf(*surface) : Pixmap();
  // An empty pixmap stands for both a failed load and a failed conversion, so one test covers
  // them.
  if (out.width() <= 0) {
    log.Warning(where + "the picture file " + path.string() + " cannot be read (" + SdlError() +
                "); it is drawn as a magenta box");
    return FallbackPicture(w, h);
  }
  return out;
}

const Texture& Pictures::Of(const engine::Sprite& sprite, engine::Log& log) {
  if (sprite.pixels) return OfPixels(sprite, log);
  // The key is the sprite's address, so changes to a sprite's description after its first use do
  // not show.
  if (auto it = made_.find(&sprite); it != made_.end()) return it->second;
  Texture texture = textures_.Make(maker_.Make(sprite, log), true);
  if (!texture.get())
    log.Warning("sprite \"" + sprite.name + "\": no texture for its picture (" + SdlError() + ")");
  // An empty texture is stored too, which keeps the warning to one per sprite. Map nodes do not
  // move, so the returned reference survives later insertions.
  return made_.emplace(&sprite, std::move(texture)).first->second;
}

const Texture& Pictures::OfPixels(const engine::Sprite& sprite, engine::Log& log) {
  const engine::PixelImage& pixels = *sprite.pixels;
  // The address alone proves nothing, as it may have been reused; an unexpired weak pointer shows
  // the entry still belongs to these pixels.
  if (auto it = runtime_.find(&pixels); it != runtime_.end() && !it->second.pixels.expired())
    return it->second.texture;
  std::erase_if(runtime_, [](const auto& entry) { return entry.second.pixels.expired(); });
  // Widening before multiplying avoids int overflow. A 100 by 50 picture needs 20000 bytes.
  const bool whole = pixels.width > 0 && pixels.height > 0 &&
                     pixels.rgba.size() >= static_cast<std::size_t>(pixels.width) *
                                               static_cast<std::size_t>(pixels.height) * 4;
  if (!whole) {
    log.Warning("sprite \"" + sprite.name + "\": its pixels do not fill its picture");
    return runtime_.insert_or_assign(&pixels, RuntimeTexture{sprite.pixels, Texture{}})
        .first->second.texture;
  }
  Texture texture = textures_.Make(
      Pixmap::FromRgba8(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4), false);
  if (!texture.get())
    log.Warning("sprite \"" + sprite.name + "\": no texture for its picture (" + SdlError() + ")");
  return runtime_.insert_or_assign(&pixels, RuntimeTexture{sprite.pixels, std::move(texture)})
      .first->second.texture;
}

const Texture& Pictures::SoftDot() {
  // A dot whose texture could not be made stays empty, so the next call tries again.
  if (dot_.get()) return dot_;
  Pixmap dot(kDotSize, kDotSize);
  const float r = kDotSize / 2.0f;
  for (int y = 0; y < kDotSize; ++y)
    for (int x = 0; x < kDotSize; ++x) {
      // Adding 0.5 samples pixel centres, keeping the dot symmetric: x = 0 gives -0.96875 and x =
      // 31 gives 0.96875.
      const float dx = (static_cast<float>(x) + 0.5f - r) / r;
      const float dy = (static_cast<float>(y) + 0.5f - r) / r;
      // Corners lie beyond the radius and would go negative, so they are held at 0. Squaring below
      // softens the rim: halfway out, 0.75 becomes a coverage of 0.5625.
      const float fall = std::max(0.0f, 1 - (dx * dx + dy * dy));
      dot.Blend(x, y, engine::Color::White(), fall * fall);
    }
  dot_ = textures_.Make(dot, true);
  return dot_;
}

}  // namespace window
