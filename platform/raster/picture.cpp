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

const Pixmap& PartPictures::Of(const engine::DrawingPart& part, int width, int height,
                               float scale, Glyphs& glyphs, engine::Log& log) {
  for (const Made& m : made_)
    if (m.width == width && m.height == height && m.scale == scale && SamePart(m.part, part))
      return m.picture;
  made_.push_back({part, width, height, scale, MakePart(Scaled(part, scale), width, height, glyphs, log)});
  return made_.back().picture;
}

Pixmap MakeDrawing(const engine::Drawing& drawing, int w, int h, Glyphs& glyphs, engine::Log& log) {
  Pixmap out(w, h);
  DrawDrawing(out, drawing, out.width(), out.height(),
              {0, 0, static_cast<float>(out.width()), static_cast<float>(out.height())}, glyphs,
              log);
  return out;
}

void DrawDrawing(Pixmap& dst, const engine::Drawing& drawing, int w, int h, const engine::Rect& box,
                 Glyphs& glyphs, engine::Log& log, PartPictures* parts) {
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
  PartPictures own;
  PartPictures& pictures = parts ? *parts : own;
  // A part that is more than a shape upright is made as a picture of its own and laid on (a row
  // of the same decoration, four chocolates, two sparkles, is one picture laid in each place).
  const auto layPart = [&](const engine::DrawingPart& what, const engine::Rect& at, float rotate,
                           const Bounds& within) {
    // Wholly outside what is drawn here (another band of a taller picture): nothing to make.
    const float turn = rotate * engine::math::kDeg2Rad;
    const float halfW = (std::abs(at.width * std::cos(turn)) + std::abs(at.height * std::sin(turn))) / 2;
    const float halfH = (std::abs(at.width * std::sin(turn)) + std::abs(at.height * std::cos(turn))) / 2;
    const engine::Vector2 mid = at.center();
    if (mid.y + halfH <= static_cast<float>(std::max(0, within.top)) ||
        mid.y - halfH >= static_cast<float>(std::min(dst.height(), within.bottom)) ||
        mid.x + halfW <= static_cast<float>(std::max(0, within.left)) ||
        mid.x - halfW >= static_cast<float>(std::min(dst.width(), within.right)))
      return;
    const Pixmap& part =
        pictures.Of(what, PictureSide(at.width), PictureSide(at.height), scale, glyphs, log);
    dst.DrawTurned(part, at, rotate, within);
  };
  if (drawing.drawsShape) DrawShapeInto(dst, Scaled(drawing, scale), box, clip);
  if (!drawing.emoji.empty() || !drawing.text.empty()) {
    engine::DrawingPart marks = drawing;
    marks.drawsShape = false;
    layPart(marks, box, 0, clip);
  }
  for (const auto& layer : drawing.layers) {
    const engine::Rect in = layer.BoxIn(w, h);
    const engine::Rect at{box.x + in.x * sx, box.y + in.y * sy, in.width * sx, in.height * sy};
    Bounds within = clip;
    if (layer.clip) {
      const engine::Rect& c = *layer.clip;
      within = {std::max(clip.left, whole(box.x + c.x * sx)),
                std::max(clip.top, whole(box.y + c.y * sy)),
                std::min(clip.right, whole(box.x + (c.x + c.width) * sx)),
                std::min(clip.bottom, whole(box.y + (c.y + c.height) * sy))};
      if (within.left >= within.right || within.top >= within.bottom) continue;
    }
    if (layer.rotate == 0 && layer.emoji.empty() && layer.text.empty()) {
      if (layer.drawsShape) DrawShapeInto(dst, Scaled(layer, scale), at, within);
      continue;
    }
    layPart(layer, at, layer.rotate, within);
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

SpriteSource SourceOf(const engine::Sprite& sprite, const std::filesystem::path& assetRoot,
                      engine::Log& log) {
  // Its drawing, or the finished picture of anything else (pixels made at run time, a file, or
  // the fallback for what cannot be drawn, said once here).
  SpriteSource out;
  out.width = PictureSide(sprite.sizePixels.x);
  out.height = PictureSide(sprite.sizePixels.y);
  const std::string where = "sprite \"" + sprite.name + "\": ";
  if (sprite.pixels) {
    Pixmap picture = PixmapOfImage(*sprite.pixels);
    if (picture.width() <= 0) {
      log.Warning(where + "its pixels do not fill its picture; it is drawn as a magenta box");
      picture = FallbackPicture(out.width, out.height);
    }
    out.what = std::move(picture);
    return out;
  }
  if (!sprite.problem.empty()) {
    out.what = FallbackPicture(out.width, out.height);
    return out;
  }
  std::filesystem::path path;
  try {
    engine::Picture picture = engine::ParsePicture(sprite.picture);
    if (!picture.isFile()) {
      out.what = std::move(picture.drawing);
      return out;
    }
    path = engine::FileInside(assetRoot, picture.file);
  } catch (const std::exception& e) {
    log.Warning(where + e.what() + "; it is drawn as a magenta box");
    out.what = FallbackPicture(out.width, out.height);
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why = in || in.eof() ? "" : "it cannot be read";
  const auto image = why.empty() ? engine::DecodePicture(bytes, &why) : nullptr;
  Pixmap picture = image ? PixmapOfImage(*image) : Pixmap();
  if (picture.width() <= 0) {
    log.Warning(where + "the picture file " + path.string() + " is " + why +
                "; it is drawn as a magenta box");
    picture = FallbackPicture(out.width, out.height);
  }
  out.what = std::move(picture);
  return out;
}

Pixmap MakeSpritePicture(const engine::Sprite& sprite, const std::filesystem::path& assetRoot,
                         Glyphs& glyphs, engine::Log& log) {
  SpriteSource source = SourceOf(sprite, assetRoot, log);
  if (auto* picture = std::get_if<Pixmap>(&source.what)) return std::move(*picture);
  return MakeDrawing(std::get<engine::Drawing>(source.what), source.width, source.height, glyphs,
                     log);
}

void DrawSource(Pixmap& dst, const SpriteSource& source, const engine::Rect& box, Glyphs& glyphs,
                engine::Log& log, PartPictures* parts) {
  if (const auto* picture = std::get_if<Pixmap>(&source.what)) {
    dst.DrawScaled(*picture, box.x, box.y, box.width, box.height);
    return;
  }
  DrawDrawing(dst, std::get<engine::Drawing>(source.what), source.width, source.height, box,
              glyphs, log, parts);
}

void DrawSprite(Pixmap& dst, const engine::Sprite& sprite, const engine::Rect& box,
                const std::filesystem::path& assetRoot, Glyphs& glyphs, engine::Log& log) {
  DrawSource(dst, SourceOf(sprite, assetRoot, log), box, glyphs, log);
}

}  // namespace raster
