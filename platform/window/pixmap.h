// Pictures drawn on the CPU before they become textures: an RGBA pixmap (premultiplied
// alpha), the drawing description of a sprite (its "draw" member) and the shapes it names,
// rasterised with smooth edges, and scaled compositing of glyph bitmaps onto a pixmap.
//
// A drawing, all members optional except that it must be an object:
//   {"shape": "rect" | "roundrect" | "circle" | "ellipse"     (default "rect")
//    "color": "#rrggbb" | "#rrggbbaa" | [r, g, b] | [r, g, b, a]   (0..1; default white)
//    "radius": PIXELS        corner radius of a roundrect (default a fifth of the short side)
//    "outline": COLOUR, "width": PIXELS     a border inside the shape (width default 4)
//    "emoji": "🎂"           one emoji, drawn in colour, centred (above the word if both)
//    "text": "Play", "textColor": COLOUR    a word in bold type, centred (default white)}
// Sizes are in the sprite's own pixels; the shape fills the sprite's whole rectangle (a
// circle is the largest one that fits, centred).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace window {

// A drawing description that cannot be drawn: says which member is wrong and why.
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
};

class Pixmap {
 public:
  Pixmap() = default;
  Pixmap(int width, int height) : width_(width), height_(height), pixels_(Size(width, height)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  // Row 0 is the top row.
  Premultiplied& at(int x, int y) { return pixels_[Index(x, y)]; }
  const Premultiplied& at(int x, int y) const { return pixels_[Index(x, y)]; }
  // Straight (not premultiplied) colour of a pixel, 0..1.
  engine::Color ColorAt(int x, int y) const;

  // Paints `color` over the pixel with `coverage` (0..1) of it covered.
  void Blend(int x, int y, engine::Color color, float coverage);
  void Fill(engine::Color color);
  // Draws `src` over this pixmap, scaled into the rectangle (x, y, w, h) in this pixmap's
  // pixels; shrinking averages the source pixels under each target pixel.
  void DrawScaled(const Pixmap& src, float x, float y, float w, float h);
  // RGBA bytes, straight alpha, rows top to bottom (what a texture upload takes).
  std::vector<std::uint8_t> ToRgba8() const;
  static Pixmap FromRgba8(const std::uint8_t* rgba, int width, int height, int pitch);

 private:
  static std::size_t Size(int w, int h) {
    return w > 0 && h > 0 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
  }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  Premultiplied Sample(float x, float y) const;  // bilinear, edges clamped

  int width_ = 0, height_ = 0;
  std::vector<Premultiplied> pixels_;
};

struct Drawing {
  enum class Shape { Rect, RoundRect, Circle, Ellipse };
  Shape shape = Shape::Rect;
  engine::Color color = engine::Color::White();
  float radius = -1;  // negative: the default for the size
  bool hasOutline = false;
  engine::Color outline = engine::Color::Black();
  float outlineWidth = 4;
  std::string emoji;
  std::string text;
  engine::Color textColor = engine::Color::White();
};

// Reads a "draw" member; throws PictureError naming the member and what is wrong.
Drawing ParseDrawing(const nlohmann::json& draw);
// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] from 0 to 1; throws PictureError.
engine::Color ParseColor(const nlohmann::json& j, const std::string& member);

// The drawing's shape (fill and outline) at width × height pixels, edges smoothed.
Pixmap DrawShape(const Drawing& drawing, int width, int height);
// Where the emoji and the word go inside a picture of this size: the emoji fills most of the
// short side, or the upper part when there is also a word; the word takes the lower part.
engine::Rect EmojiBox(const Drawing& drawing, int width, int height);
engine::Rect TextBox(const Drawing& drawing, int width, int height);
// A picture that could not be made: magenta with a dark border, so it shows at once.
Pixmap FallbackPicture(int width, int height);

}  // namespace window
