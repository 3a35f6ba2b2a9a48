// CPU pictures: compositing with premultiplied alpha, and the shapes of drawings.
#include "platform/window/pixmap.h"

#include <algorithm>
#include <cmath>

namespace window {

namespace {

using engine::Color;

float Clamp01(float v) {
  return engine::math::Clamp01(v);
}

// Scales the colour by its final alpha, so no channel exceeds the alpha; the blending and
// averaging below count on that form. Red with alpha 0.5 at coverage 0.5 becomes {0.25, 0, 0,
// 0.25}.
Premultiplied Premultiply(Color c, float coverage) {
  const float a = Clamp01(c.a) * Clamp01(coverage);
  return {Clamp01(c.r) * a, Clamp01(c.g) * a, Clamp01(c.b) * a, a};
}

// The source hides as much of the target as its alpha says. White at alpha 0.5 over opaque black
// gives 0.5 in each colour and an alpha of 0.5 + 1 × 0.5 = 1.
void Over(Premultiplied& dst, const Premultiplied& src) {
  const float keep = 1 - src.a;
  dst = {src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep, src.a + dst.a * keep};
}

// Signed distance from a point (relative to the picture's centre) to the shape's edge:
// negative inside.
float Distance(const engine::DrawingPart& d, float px, float py, float hw, float hh) {
  switch (d.shape) {
    case engine::DrawingPart::Shape::Rect:
      // The larger overshoot of the two axes decides. Past a corner this is less than the true
      // distance: 3 over in x and 4 over in y gives 4, not 5.
      return std::max(std::abs(px) - hw, std::abs(py) - hh);
    case engine::DrawingPart::Shape::RoundRect: {
      // A negative radius asks for the default, 0.4 of the shorter half side; 100 × 60 gives 0.4 ×
      // 30 = 12. The clamp stops opposite corners from overlapping.
      const float r =
          std::clamp(d.radius < 0 ? 0.4f * std::min(hw, hh) : d.radius, 0.0f, std::min(hw, hh));
      // Measures from an inner rectangle shrunk by the radius, then takes the radius off again.
      // With half sides 50 and 30 and radius 12, the point (47, 30) is 9 and 12 past the inner
      // corner, so its distance is 15 - 12 = 3 and it lies outside the rounding.
      const float qx = std::abs(px) - (hw - r), qy = std::abs(py) - (hh - r);
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    }
    case engine::DrawingPart::Shape::Circle:
      // Uses the shorter half side, so a circle in an oblong picture stays round and leaves the
      // longer ends clear.
      return std::sqrt(px * px + py * py) - std::min(hw, hh);
    case engine::DrawingPart::Shape::Ellipse: {
      // A close approximation of the distance to an ellipse, exact on the axes.
      const float k0 = std::sqrt((px / hw) * (px / hw) + (py / hh) * (py / hh));
      const float k1 =
          std::sqrt((px / (hw * hw)) * (px / (hw * hw)) + (py / (hh * hh)) * (py / (hh * hh)));
      // At the exact centre both terms are 0 and the quotient would be undefined. A pixel centre
      // falls there when both sides are odd, as in a 5 × 5 picture.
      return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(hw, hh);
    }
  }
  return 0;
}

}  // namespace

// Undoes the premultiplying. A clear pixel has no colour to recover, and dividing by its alpha
// would be a division by zero.
Color Pixmap::ColorAt(int x, int y) const {
  const auto& p = at(x, y);
  if (p.a <= 0) return Color::Clear();
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

void Pixmap::Blend(int x, int y, Color color, float coverage) {
  // Points outside are ignored, so callers may draw across the edges without clipping.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  Over(at(x, y), Premultiply(color, coverage));
}

void Pixmap::Fill(Color color) {
  // Replaces what was there instead of blending over it, so a translucent colour leaves a
  // translucent picture.
  std::fill(pixels_.begin(), pixels_.end(), Premultiply(color, 1));
}

// Takes a point in pixel units, where pixel n has its centre at n + 0.5: x = 1.5 gives pixel 1
// alone, x = 2 an even mix of 1 and 2. Beyond the edge the border pixels repeat. The pixmap must
// not be empty, which both callers check first.
Premultiplied Pixmap::Sample(float x, float y) const {
  const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(width_ - 1));
  const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(height_ - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  // Mixing premultiplied values weighs each colour by its alpha, so clear pixels do not bleed
  // their colour into an edge.
  const auto mix = [](const Premultiplied& a, const Premultiplied& b, float t) {
    return Premultiplied{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                         a.a + (b.a - a.a) * t};
  };
  return mix(mix(at(x0, y0), at(x1, y0), tx), mix(at(x0, y1), at(x1, y1), tx), ty);
}

void Pixmap::DrawScaled(const Pixmap& src, float x, float y, float w, float h) {
  if (src.width_ <= 0 || src.height_ <= 0 || w <= 0 || h <= 0) return;
  const float sx = static_cast<float>(src.width_) / w, sy = static_cast<float>(src.height_) / h;
  // Samples per target pixel and axis: enough to cover the source pixels beneath it.
  const int nx = std::max(1, static_cast<int>(std::ceil(sx))),
            ny = std::max(1, static_cast<int>(std::ceil(sy)));
  // Cuts the target to this picture, so a position may be negative or reach past the far side.
  const int left = std::max(0, static_cast<int>(std::floor(x)));
  const int top = std::max(0, static_cast<int>(std::floor(y)));
  const int right = std::min(width_, static_cast<int>(std::ceil(x + w)));
  const int bottom = std::min(height_, static_cast<int>(std::ceil(y + h)));
  const float weight = 1.0f / static_cast<float>(nx * ny);
  for (int py = top; py < bottom; ++py) {
    // How much of this pixel row the target rectangle covers.
    const float cy =
        std::min(static_cast<float>(py + 1), y + h) - std::max(static_cast<float>(py), y);
    for (int px = left; px < right; ++px) {
      // The columns work like the rows: with x = 2.25 and w = 3, column 2 is covered by 0.75 and
      // column 5 by 0.25. This keeps fractional edges soft.
      const float cx =
          std::min(static_cast<float>(px + 1), x + w) - std::max(static_cast<float>(px), x);
      Premultiplied sum;
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          const float u = (static_cast<float>(px) + (static_cast<float>(i) + 0.5f) / nx - x) * sx;
          const float v = (static_cast<float>(py) + (static_cast<float>(j) + 0.5f) / ny - y) * sy;
          const auto s = src.Sample(u, v);
          sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
        }
      // Colour and alpha are scaled by the same factor, which keeps the sum premultiplied as Over
      // expects.
      const float k = weight * Clamp01(cx) * Clamp01(cy);
      Over(at(px, py), {sum.r * k, sum.g * k, sum.b * k, sum.a * k});
    }
  }
}

// Fits the source to the box and turns it about the box's centre. An unturned picture goes through
// DrawScaled, which works out the edge coverage exactly instead of by samples.
void Pixmap::DrawTurned(const Pixmap& src, const engine::Rect& box, float degrees) {
  if (src.width_ <= 0 || src.height_ <= 0 || box.width <= 0 || box.height <= 0) return;
  if (degrees == 0) return DrawScaled(src, box.x, box.y, box.width, box.height);
  const float turn = degrees * engine::math::kDeg2Rad;
  const float c = std::cos(turn), s = std::sin(turn);
  const engine::Vector2 mid = box.center();
  // Half the size of the upright rectangle that encloses the turned box. A 40 × 20 box turned by
  // 90 degrees gives 10 and 20, so only pixels it can touch are visited.
  const float halfW = (std::abs(box.width * c) + std::abs(box.height * s)) / 2;
  const float halfH = (std::abs(box.width * s) + std::abs(box.height * c)) / 2;
  const int left = std::max(0, static_cast<int>(std::floor(mid.x - halfW)));
  const int top = std::max(0, static_cast<int>(std::floor(mid.y - halfH)));
  const int right = std::min(width_, static_cast<int>(std::ceil(mid.x + halfW)));
  const int bottom = std::min(height_, static_cast<int>(std::ceil(mid.y + halfH)));
  const float sx = static_cast<float>(src.width_) / box.width;
  const float sy = static_cast<float>(src.height_) / box.height;
  constexpr int kSub = 3;  // samples a pixel and axis, which smooth the turned edges
  constexpr float kWeight = 1.0f / (kSub * kSub);
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px) {
      Premultiplied sum;
      for (int j = 0; j < kSub; ++j)
        for (int i = 0; i < kSub; ++i) {
          // Goes from target to source, so no target pixel is left as a hole. For a 40 × 20 box at
          // 90 degrees, a point 10 below the centre maps to (30, 10) in the box, right of its
          // middle: the right side has turned down.
          const float dx = static_cast<float>(px) + (static_cast<float>(i) + 0.5f) / kSub - mid.x;
          const float dy = static_cast<float>(py) + (static_cast<float>(j) + 0.5f) / kSub - mid.y;
          // Turned back (rows go down, so clockwise is the usual positive turn).
          const float u = (c * dx + s * dy + box.width / 2) * sx;
          const float v = (-s * dx + c * dy + box.height / 2) * sy;
          // A sample that misses adds nothing, yet the sum is still divided by all 9. A pixel with
          // 6 hits on an opaque source thus gets an alpha of 0.67, the soft edge.
          if (u < 0 || v < 0 || u >= static_cast<float>(src.width_) ||
              v >= static_cast<float>(src.height_))
            continue;
          const auto p = src.Sample(u, v);
          sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
        }
      Over(at(px, py), {sum.r * kWeight, sum.g * kWeight, sum.b * kWeight, sum.a * kWeight});
    }
}

// Returns straight alpha in tightly packed rows. {0.25, 0, 0, 0.25} becomes 255, 0, 0, 64, and a
// clear pixel four zeros.
std::vector<std::uint8_t> Pixmap::ToRgba8() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  const auto byte = [](float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
  };
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const auto& p = pixels_[i];
    const float inv = p.a > 0 ? 1 / p.a : 0;
    out[i * 4 + 0] = byte(p.r * inv);
    out[i * 4 + 1] = byte(p.g * inv);
    out[i * 4 + 2] = byte(p.b * inv);
    out[i * 4 + 3] = byte(p.a);
  }
  return out;
}

// Expects straight alpha and `height` rows that start `pitch` bytes apart. The pixels are copied,
// so the buffer may go once this returns.
Pixmap Pixmap::FromRgba8(const std::uint8_t* rgba, int width, int height, int pitch) {
  Pixmap out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The row offset is widened before multiplying, so a large picture does not overflow an int.
      const std::uint8_t* p = rgba + static_cast<std::ptrdiff_t>(y) * pitch + x * 4;
      out.at(x, y) = Premultiply({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f}, 1);
    }
  return out;
}

Pixmap DrawShape(const engine::DrawingPart& drawing, int width, int height) {
  Pixmap out(width, height);
  const float hw = static_cast<float>(width) / 2, hh = static_cast<float>(height) / 2;
  // An outline can be no thicker than the shorter half side, where it meets itself in the middle.
  const float band = std::min(drawing.outlineWidth, std::min(hw, hh));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float d = Distance(drawing, static_cast<float>(x) + 0.5f - hw,
                               static_cast<float>(y) + 0.5f - hh, hw, hh);
      // Turns distance into coverage over one pixel's width: full at -0.5, half on the edge
      // itself, none at 0.5.
      const float outer = Clamp01(0.5f - d);
      if (outer <= 0) continue;
      if (!drawing.hasOutline) {
        out.Blend(x, y, drawing.color, outer);
        continue;
      }
      // The same ramp, moved inwards by the band: with a band of 4, a distance of -2 is all
      // outline, -4 half and half, -10 all fill. The division needs the skip above, which rules
      // out a zero `outer`.
      const float t = Clamp01(0.5f - (d + band)) / outer;  // how much of it is fill
      out.Blend(x, y, engine::math::Lerp(drawing.outline, drawing.color, t), outer);
    }
  return out;
}

// A 100 × 100 picture gives a lone emoji the middle 80 pixels. With a word it shrinks to 58 and
// spans 7 to 65 in height, clear of the word's box, which starts at 68.
engine::Rect EmojiBox(const engine::DrawingPart& drawing, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (drawing.text.empty()) {
    const float side = 0.8f * std::min(w, h);
    return {(w - side) / 2, (h - side) / 2, side, side};
  }
  const float side = std::min(0.8f * w, 0.58f * h);
  return {(w - side) / 2, 0.36f * h - side / 2, side, side};
}

// The counterpart of EmojiBox: in a 100 × 100 picture a lone word gets the rows from 20 to 80, and
// one under an emoji those from 68 to 94.
engine::Rect TextBox(const engine::DrawingPart& drawing, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (drawing.emoji.empty()) return {0.08f * w, 0.2f * h, 0.84f * w, 0.6f * h};
  return {0.08f * w, 0.68f * h, 0.84f * w, 0.26f * h};
}

Pixmap FallbackPicture(int width, int height) {
  Pixmap out(width, height);
  out.Fill({1, 0, 1, 1});
  // A sixteenth of the shorter side, 4 pixels for 64, and at least 1 so that small pictures keep a
  // border.
  const int border = std::max(1, std::min(width, height) / 16);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x < border || y < border || x >= width - border || y >= height - border)
        out.at(x, y) = {0.2f, 0, 0.2f, 1};
  return out;
}

}  // namespace window
