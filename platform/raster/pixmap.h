// Pictures drawn on the CPU before they become textures: an RGBA pixmap (premultiplied
// alpha), the shapes of a drawing (platform/engine/drawing.h) rasterised with smooth edges,
// and scaled or turned compositing of one pixmap onto another (glyphs, layers). A part's
// shape fills its whole box (a circle is the largest one that fits, centred).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/drawing.h"
#include "platform/engine/math.h"

namespace raster {

struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
};

// The whole pixels that drawing keeps to: columns left..right-1 of rows top..bottom-1 (and
// never beyond the pixmap). The default keeps to nothing but the pixmap.
struct Bounds {
  int left = std::numeric_limits<int>::min(), top = std::numeric_limits<int>::min();
  int right = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::max();
};

// Where pixmaps keep their pixels: small ones on the heap; large ones in memory of their own,
// asked for in huge pages where the system offers them (an album picture is about 9 MB, which
// would otherwise be faulted in page by page, thousands of times, as it is first drawn).
void* AllocatePixels(std::size_t bytes);
void FreePixels(void* pixels, std::size_t bytes);

template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { FreePixels(p, n * sizeof(T)); }
  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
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
  // Lays a premultiplied colour over the pixel (what a premultiplied picture's pixel gives).
  void Lay(int x, int y, const Premultiplied& over);
  void Fill(engine::Color color);
  // Lays `color`, wholly covering, over the pixels of the box (x, y, w, h), clipped to the
  // pixmap: what drawing a plain rectangle of that size there unscaled comes to.
  void FillBox(int x, int y, int w, int h, engine::Color color);
  // Draws `src` over this pixmap, scaled into the rectangle (x, y, w, h) in this pixmap's
  // pixels; shrinking averages the source pixels under each target pixel.
  void DrawScaled(const Pixmap& src, float x, float y, float w, float h, const Bounds& clip = {});
  // Draws `src` over this pixmap fitted to `box`, turned `degrees` clockwise about the box's
  // centre; edges are smoothed.
  void DrawTurned(const Pixmap& src, const engine::Rect& box, float degrees,
                  const Bounds& clip = {});
  // RGBA bytes, straight alpha, rows top to bottom (what a texture upload takes).
  std::vector<std::uint8_t> ToRgba8() const;
  // One row of those, into width() * 4 bytes at `out`.
  void RowToRgba8(int y, std::uint8_t* out) const;
  // The same row without its alpha, into width() * 3 bytes at `out`, when every pixel of it is
  // opaque (its alpha byte would be 255); false otherwise (with `out` partly written).
  bool RowToRgb8(int y, std::uint8_t* out) const;
  // RGBA bytes with the colour already multiplied by alpha, rows top to bottom (what a texture
  // blended as premultiplied takes: smooth scaling then mixes edges without dark rims).
  std::vector<std::uint8_t> ToPremultipliedRgba8() const;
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
  static void RowToRgba8Pixel(const Premultiplied& pixel, std::uint8_t* out);

  int width_ = 0, height_ = 0;
  std::vector<Premultiplied, PixelAllocator<Premultiplied>> pixels_;
};

// The part's shape (fill and outline) at width × height pixels, edges smoothed.
Pixmap DrawShape(const engine::DrawingPart& part, int width, int height);
// Lays the part's shape over `dst`, filling `box` (in dst's pixels, fractions and all, clipped
// to it), edges smoothed: the shape drawn at the size it is shown, with no picture of its own
// to scale. DrawShape is this onto a clear pixmap of the shape's size.
void DrawShapeInto(Pixmap& dst, const engine::DrawingPart& part, const engine::Rect& box,
                   const Bounds& clip = {});
// Where the emoji and the word go inside a part of this size: the emoji fills most of the
// short side, or the upper part when there is also a word; the word takes the lower part.
engine::Rect EmojiBox(const engine::DrawingPart& part, int width, int height);
engine::Rect TextBox(const engine::DrawingPart& part, int width, int height);
// A picture that could not be made: magenta with a dark border, so it shows at once.
Pixmap FallbackPicture(int width, int height);

}  // namespace raster
