// Sprite pictures on the CPU: drawings composed part by part, files decoded with stb_image.
#include "platform/raster/picture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/pixels.h"
#include "platform/engine/resources.h"

namespace raster {

namespace {

// Draws a glyph pixmap into a box, as large as fits with its proportions kept, centred.
void DrawFitted(Pixmap& dst, const Pixmap& glyphs, const engine::Rect& box, bool grow) {
  if (glyphs.width() <= 0 || glyphs.height() <= 0) return;
  float scale = std::min(box.width / static_cast<float>(glyphs.width()),
                         box.height / static_cast<float>(glyphs.height()));
  if (!grow) scale = std::min(scale, 1.0f);
  const float w = static_cast<float>(glyphs.width()) * scale;
  const float h = static_cast<float>(glyphs.height()) * scale;
  dst.DrawScaled(glyphs, box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h);
}

// Where glyphs were to go but their font is missing.
void FallbackBox(Pixmap& dst, const engine::Rect& box) {
  const Pixmap patch = FallbackPicture(std::max(1, static_cast<int>(box.width)),
                                       std::max(1, static_cast<int>(box.height)));
  dst.DrawScaled(patch, box.x, box.y, box.width, box.height);
}

// A layer that is a plain rectangle on whole pixels, upright: every pixel of its picture is
// its colour, so drawing it is filling its box.
bool IsPlainBox(const engine::DrawingLayer& layer, const engine::Rect& box) {
  const auto whole = [](float v) { return v == std::floor(v); };
  return layer.drawsShape && layer.shape == engine::DrawingPart::Shape::Rect && !layer.hasOutline &&
         layer.emoji.empty() && layer.text.empty() && layer.rotate == 0 && whole(box.x) &&
         whole(box.y) && whole(box.width) && whole(box.height) && box.width >= 1 &&
         box.height >= 1 && box.width <= kMaxPicture && box.height <= kMaxPicture &&
         std::abs(box.x) < 1e6f && std::abs(box.y) < 1e6f;
}

// Whether two parts draw the same picture at the same size: every member of DrawingPart.
bool SamePart(const engine::DrawingPart& a, const engine::DrawingPart& b) {
  return a.drawsShape == b.drawsShape && a.shape == b.shape && a.color == b.color &&
         a.radius == b.radius && a.hasOutline == b.hasOutline && a.outline == b.outline &&
         a.outlineWidth == b.outlineWidth && a.emoji == b.emoji && a.text == b.text &&
         a.textColor == b.textColor;
}

}  // namespace

int PictureSide(float pixels) {
  return std::clamp(static_cast<int>(std::lround(pixels)), 1, kMaxPicture);
}

Pixmap MakeDrawing(const engine::Drawing& drawing, int w, int h, Glyphs& glyphs, engine::Log& log) {
  Pixmap out = MakePart(drawing, w, h, glyphs, log);
  const engine::DrawingPart* last = nullptr;  // what `part` is the picture of
  Pixmap part;
  for (const auto& layer : drawing.layers) {
    const engine::Rect box = layer.BoxIn(w, h);
    if (IsPlainBox(layer, box)) {
      // Bands, ribbons and stripes: laid straight on, no picture of their own to scale.
      out.FillBox(static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.width),
                  static_cast<int>(box.height), layer.color);
      continue;
    }
    const int pw = PictureSide(box.width), ph = PictureSide(box.height);
    // A row of the same decoration (four chocolates, two sparkles) is one picture drawn
    // again in each place.
    if (!last || !SamePart(*last, layer) || part.width() != pw || part.height() != ph)
      part = MakePart(layer, pw, ph, glyphs, log);
    last = &layer;
    out.DrawTurned(part, box, layer.rotate);
  }
  return out;
}

Pixmap MakePart(const engine::DrawingPart& part, int w, int h, Glyphs& glyphs, engine::Log& log) {
  Pixmap out = part.drawsShape ? DrawShape(part, w, h) : Pixmap(w, h);
  if (!part.emoji.empty()) {
    const auto box = EmojiBox(part, w, h);
    const Pixmap glyph = glyphs.Emoji(part.emoji, log);
    if (glyph.width() > 0)
      DrawFitted(out, glyph, box, true);
    else
      FallbackBox(out, box);
  }
  if (!part.text.empty()) {
    const auto box = TextBox(part, w, h);
    // The largest size whose line fits the box: measured once, then scaled to fit.
    int pixels = std::max(1, static_cast<int>(box.height * 0.8f));
    const int width = glyphs.WordsWidth(part.text, pixels, log);
    if (width > box.width)
      pixels = std::max(
          1, static_cast<int>(static_cast<float>(pixels) * box.width / static_cast<float>(width)));
    const Pixmap words = glyphs.Words(part.text, pixels, part.textColor, log);
    if (words.width() > 0)
      DrawFitted(out, words, box, false);
    else
      FallbackBox(out, box);
  }
  return out;
}

Pixmap PixmapOfImage(const engine::PixelImage& image) {
  const bool whole = image.width > 0 && image.height > 0 &&
                     image.rgba.size() >= static_cast<std::size_t>(image.width) *
                                              static_cast<std::size_t>(image.height) * 4;
  if (!whole) return {};
  return Pixmap::FromRgba8(image.rgba.data(), image.width, image.height, image.width * 4);
}

Pixmap MakeSpritePicture(const engine::Sprite& sprite, const std::filesystem::path& assetRoot,
                         Glyphs& glyphs, engine::Log& log) {
  const int w = PictureSide(sprite.sizePixels.x), h = PictureSide(sprite.sizePixels.y);
  const std::string where = "sprite \"" + sprite.name + "\": ";
  if (sprite.pixels) {
    Pixmap out = PixmapOfImage(*sprite.pixels);
    if (out.width() > 0) return out;
    log.Warning(where + "its pixels do not fill its picture; it is drawn as a magenta box");
    return FallbackPicture(w, h);
  }
  if (!sprite.problem.empty()) return FallbackPicture(w, h);
  std::filesystem::path path;
  try {
    const engine::Picture picture = engine::ParsePicture(sprite.picture);
    if (!picture.isFile()) return MakeDrawing(picture.drawing, w, h, glyphs, log);
    path = engine::FileInside(assetRoot, picture.file);
  } catch (const std::exception& e) {
    log.Warning(where + e.what() + "; it is drawn as a magenta box");
    return FallbackPicture(w, h);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why = in || in.eof() ? "" : "it cannot be read";
  const auto image = why.empty() ? engine::DecodePicture(bytes, &why) : nullptr;
  Pixmap out = image ? PixmapOfImage(*image) : Pixmap();
  if (out.width() <= 0) {
    log.Warning(where + "the picture file " + path.string() + " is " + why +
                "; it is drawn as a magenta box");
    return FallbackPicture(w, h);
  }
  return out;
}

}  // namespace raster
