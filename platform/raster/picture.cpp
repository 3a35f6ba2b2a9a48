// Sprite pictures on the CPU: drawings composed part by part, files decoded with stb_image.
#include "platform/raster/picture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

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

// The part's sizes for a picture drawn `scale` times its own size.
engine::DrawingPart Scaled(engine::DrawingPart part, float scale) {
  if (part.radius >= 0) part.radius *= scale;
  part.outlineWidth *= scale;
  return part;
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
  Pixmap out(w, h);
  DrawDrawing(out, drawing, out.width(), out.height(),
              {0, 0, static_cast<float>(out.width()), static_cast<float>(out.height())}, glyphs,
              log);
  return out;
}

void DrawDrawing(Pixmap& dst, const engine::Drawing& drawing, int w, int h, const engine::Rect& box,
                 Glyphs& glyphs, engine::Log& log) {
  if (w <= 0 || h <= 0 || !(box.width > 0) || !(box.height > 0)) return;
  const float sx = box.width / static_cast<float>(w), sy = box.height / static_cast<float>(h);
  // Outlines and corners keep their proportions at the smaller of the two scales.
  const float scale = std::min(sx, sy);
  // The drawing keeps to its box, as its own picture would (a layer may reach past it).
  const auto whole = [](float v) {
    return static_cast<int>(std::clamp(std::round(v), -1e9f, 1e9f));
  };
  const Bounds clip{whole(box.x), whole(box.y), whole(box.x + box.width),
                    whole(box.y + box.height)};
  const engine::DrawingPart* last = nullptr;  // what `part` is the picture of
  Pixmap part;
  // A part that is more than a shape upright is made as a picture of its own and laid on.
  const auto layPart = [&](const engine::DrawingPart& what, const engine::Rect& at, float rotate) {
    const int pw = PictureSide(at.width), ph = PictureSide(at.height);
    // A row of the same decoration (four chocolates, two sparkles) is one picture drawn
    // again in each place.
    if (!last || !SamePart(*last, what) || part.width() != pw || part.height() != ph)
      part = MakePart(Scaled(what, scale), pw, ph, glyphs, log);
    last = &what;
    dst.DrawTurned(part, at, rotate, clip);
  };
  if (drawing.drawsShape) DrawShapeInto(dst, Scaled(drawing, scale), box, clip);
  if (!drawing.emoji.empty() || !drawing.text.empty()) {
    engine::DrawingPart marks = drawing;
    marks.drawsShape = false;
    layPart(marks, box, 0);
    last = nullptr;  // `marks` goes out of scope
  }
  for (const auto& layer : drawing.layers) {
    const engine::Rect in = layer.BoxIn(w, h);
    const engine::Rect at{box.x + in.x * sx, box.y + in.y * sy, in.width * sx, in.height * sy};
    if (layer.rotate == 0 && layer.emoji.empty() && layer.text.empty()) {
      if (layer.drawsShape) DrawShapeInto(dst, Scaled(layer, scale), at, clip);
      continue;
    }
    layPart(layer, at, layer.rotate);
  }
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

namespace {

// What a sprite is drawn from: its drawing, or the finished picture of anything else (pixels
// made at run time, a file, or the fallback for what cannot be drawn, said once here).
std::variant<engine::Drawing, Pixmap> SpriteSource(const engine::Sprite& sprite,
                                                   const std::filesystem::path& assetRoot,
                                                   engine::Log& log) {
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
    engine::Picture picture = engine::ParsePicture(sprite.picture);
    if (!picture.isFile()) return std::move(picture.drawing);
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

}  // namespace

Pixmap MakeSpritePicture(const engine::Sprite& sprite, const std::filesystem::path& assetRoot,
                         Glyphs& glyphs, engine::Log& log) {
  auto source = SpriteSource(sprite, assetRoot, log);
  if (auto* picture = std::get_if<Pixmap>(&source)) return std::move(*picture);
  return MakeDrawing(std::get<engine::Drawing>(source), PictureSide(sprite.sizePixels.x),
                     PictureSide(sprite.sizePixels.y), glyphs, log);
}

void DrawSprite(Pixmap& dst, const engine::Sprite& sprite, const engine::Rect& box,
                const std::filesystem::path& assetRoot, Glyphs& glyphs, engine::Log& log) {
  const auto source = SpriteSource(sprite, assetRoot, log);
  if (const auto* picture = std::get_if<Pixmap>(&source)) {
    dst.DrawScaled(*picture, box.x, box.y, box.width, box.height);
    return;
  }
  DrawDrawing(dst, std::get<engine::Drawing>(source), PictureSide(sprite.sizePixels.x),
              PictureSide(sprite.sizePixels.y), box, glyphs, log);
}

}  // namespace raster
