// The CPU picture of a sprite: a drawing (platform/engine/drawing.h) with its shapes, emoji,
// words and layers, a PNG or JPEG file of the asset folder, or pixels made at run time. The
// window turns these pictures into textures; the cake album composes them off-screen. What
// cannot be made is one warning and a magenta box in its place; nothing here throws.
#pragma once

#include <filesystem>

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

// The drawing at width × height: its own part, then its layers in order over it.
Pixmap MakeDrawing(const engine::Drawing& drawing, int width, int height, Glyphs& glyphs,
                   engine::Log& log);
// Lays the drawing, made for width × height pixels, over `dst` scaled to fill `box` (dst's
// pixels): its shapes are drawn straight at that size; emoji, words and turned layers are made
// as pictures of the size they are shown and laid on.
void DrawDrawing(Pixmap& dst, const engine::Drawing& drawing, int width, int height,
                 const engine::Rect& box, Glyphs& glyphs, engine::Log& log);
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

}  // namespace raster
