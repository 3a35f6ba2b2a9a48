// The CPU picture of a sprite: a drawing (platform/engine/drawing.h) with its shapes, emoji,
// words and layers, a PNG or JPEG file of the asset folder, or pixels made at run time. The
// window turns these pictures into textures; the cake album composes them off-screen. What
// cannot be made is one warning and a magenta box in its place; nothing here throws.
#pragma once

#include <filesystem>
#include <variant>
#include <vector>

#include "platform/engine/drawing.h"
#include "platform/raster/glyphs.h"
#include "platform/raster/pixmap.h"

namespace engine {
class Log;
struct Sprite;
struct PixelImage;
}  // namespace engine

namespace raster {

// Largest picture side; larger sprites are drawn scaled up.
inline constexpr int kMaxPicture = 4096;

// A sprite's pixel size as a picture side, 1 to kMaxPicture.
int PictureSide(float pixels);

// The pictures made for the parts of drawings that are more than a shape upright (emoji,
// words, turned layers), kept so that a part drawn again at the same size is not made again:
// a row of the same decoration, or a drawing laid band by band over a tall picture.
class PartPictures {
 public:
  const Pixmap& Of(const engine::DrawingPart& part, int width, int height, float scale,
                   Glyphs& glyphs, engine::Log& log);

 private:
  struct Made {
    engine::DrawingPart part;
    int width, height;
    float scale;
    Pixmap picture;
  };
  std::vector<Made> made_;
};

// The drawing at width × height: its own part, then its layers in order over it.
Pixmap MakeDrawing(const engine::Drawing& drawing, int width, int height, Glyphs& glyphs,
                   engine::Log& log);
// Lays the drawing, made for width × height pixels, over `dst` scaled to fill `box` (dst's
// pixels, which may reach past dst: then only what falls in dst is drawn): its shapes are
// drawn straight at that size; emoji, words and turned layers are made as pictures of the size
// they are shown (kept in `parts` when it is given) and laid on.
void DrawDrawing(Pixmap& dst, const engine::Drawing& drawing, int width, int height,
                 const engine::Rect& box, Glyphs& glyphs, engine::Log& log,
                 PartPictures* parts = nullptr);
// One part in a box of its own: its shape (when it has one), emoji and word.
Pixmap MakePart(const engine::DrawingPart& part, int width, int height, Glyphs& glyphs,
                engine::Log& log);
// Straight RGBA pixels as a pixmap; empty when they do not fill their size.
Pixmap PixmapOfImage(const engine::PixelImage& image);

// Any sprite's picture: pixels made at run time, a drawing at the sprite's size, or a PNG or
// JPEG file inside `assetRoot` (its own size). A sprite the loader refused is the fallback
// without a word (it was said).
Pixmap MakeSpritePicture(const engine::Sprite& sprite, const std::filesystem::path& assetRoot,
                         Glyphs& glyphs, engine::Log& log);
// Lays the sprite's picture over `dst`, filling `box`: a drawing drawn at that size
// (DrawDrawing), any other picture made at its own size and scaled there.
void DrawSprite(Pixmap& dst, const engine::Sprite& sprite, const engine::Rect& box,
                const std::filesystem::path& assetRoot, Glyphs& glyphs, engine::Log& log);

// What a sprite is drawn from, read once (its drawing parsed, its file decoded) for drawing
// it many times: a picture made of bands, say.
struct SpriteSource {
  std::variant<engine::Drawing, Pixmap> what;
  int width = 1, height = 1;  // the sprite's picture size
};
SpriteSource SourceOf(const engine::Sprite& sprite, const std::filesystem::path& assetRoot,
                      engine::Log& log);
void DrawSource(Pixmap& dst, const SpriteSource& source, const engine::Rect& box, Glyphs& glyphs,
                engine::Log& log, PartPictures* parts = nullptr);

}  // namespace raster
