// CPU pictures: compositing with premultiplied alpha, and the shapes of drawings.
#include "platform/raster/pixmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

namespace {

using engine::Color;

float Clamp01(float v) {
  return engine::math::Clamp01(v);
}

Premultiplied Premultiply(Color c, float coverage) {
  const float a = Clamp01(c.a) * Clamp01(coverage);
  return {Clamp01(c.r) * a, Clamp01(c.g) * a, Clamp01(c.b) * a, a};
}

void Over(Premultiplied& dst, const Premultiplied& src) {
  const float keep = 1 - src.a;
  dst = {src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep, src.a + dst.a * keep};
}

// Signed distance from a point (relative to the picture's centre) to the shape's edge:
// negative inside.
float Distance(const engine::DrawingPart& d, float px, float py, float hw, float hh) {
  switch (d.shape) {
    case engine::DrawingPart::Shape::Rect:
      return std::max(std::abs(px) - hw, std::abs(py) - hh);
    case engine::DrawingPart::Shape::RoundRect: {
      const float r =
          std::clamp(d.radius < 0 ? 0.4f * std::min(hw, hh) : d.radius, 0.0f, std::min(hw, hh));
      const float qx = std::abs(px) - (hw - r), qy = std::abs(py) - (hh - r);
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    }
    case engine::DrawingPart::Shape::Circle:
      return std::sqrt(px * px + py * py) - std::min(hw, hh);
    case engine::DrawingPart::Shape::Ellipse: {
      // A close approximation of the distance to an ellipse, exact on the axes.
      const float k0 = std::sqrt((px / hw) * (px / hw) + (py / hh) * (py / hh));
      const float k1 =
          std::sqrt((px / (hw * hw)) * (px / (hw * hw)) + (py / (hh * hh)) * (py / (hh * hh)));
      return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(hw, hh);
    }
  }
  return 0;
}

}  // namespace

namespace {

// A huge page on x86-64 and most others; blocks of at least this much get their own mapping.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A browser's memory has no pages to map: there every block comes from the allocator.
#if defined(__EMSCRIPTEN__)
constexpr bool kMapsPages = false;
#else
constexpr bool kMapsPages = true;
#endif

std::size_t WholeHugePages(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocatePixels(std::size_t bytes) {
  if (!kMapsPages || bytes < kHugePage) return ::operator new(bytes);
  // Mapped with a huge page of slack, then trimmed to whole huge pages on a huge-page boundary,
  // which is what the system needs to back it with huge pages.
  const std::size_t size = WholeHugePages(bytes);
  void* mapped =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapped, aligned - start);
  if (const std::size_t tail = start + kHugePage - aligned; tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  // Only advice: without huge pages the mapping works as it is.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreePixels(void* pixels, std::size_t bytes) {
  if (!kMapsPages || bytes < kHugePage) {
    ::operator delete(pixels);
    return;
  }
  ::munmap(pixels, WholeHugePages(bytes));
}

Color Pixmap::ColorAt(int x, int y) const {
  const auto& p = at(x, y);
  if (p.a <= 0) return Color::Clear();
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

void Pixmap::Blend(int x, int y, Color color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  Over(at(x, y), Premultiply(color, coverage));
}

void Pixmap::Lay(int x, int y, const Premultiplied& over) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || over.a <= 0) return;
  Over(at(x, y), over);
}

void Pixmap::Fill(Color color) {
  std::fill(pixels_.begin(), pixels_.end(), Premultiply(color, 1));
}

void Pixmap::FillBox(int x, int y, int w, int h, Color color) {
  const Premultiplied p = Premultiply(color, 1);
  const int left = std::max(0, x), top = std::max(0, y);
  const int right = std::min(width_, x + w), bottom = std::min(height_, y + h);
  for (int py = top; py < bottom; ++py) {
    Premultiplied* row = &pixels_[Index(0, py)];
    if (p.a == 1) {
      std::fill(row + left, row + std::max(left, right), p);
      continue;
    }
    if (p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0) return;
    for (int px = left; px < right; ++px) Over(row[px], p);
  }
}

Premultiplied Pixmap::Sample(float x, float y) const {
  const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(width_ - 1));
  const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(height_ - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  const auto mix = [](const Premultiplied& a, const Premultiplied& b, float t) {
    return Premultiplied{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                         a.a + (b.a - a.a) * t};
  };
  return mix(mix(at(x0, y0), at(x1, y0), tx), mix(at(x0, y1), at(x1, y1), tx), ty);
}

namespace {

// Where the samples of one axis fall in the source: for each target pixel and sample, the
// two source pixels and the weight of the second (what Sample reads, worked out once per
// column or row instead of once per pixel).
struct Tap {
  int first, second;
  float t;
};

std::vector<Tap> Taps(int from, int to, int samples, float origin, float scale, int size) {
  std::vector<Tap> taps;
  taps.reserve(static_cast<std::size_t>(std::max(0, to - from) * samples));
  for (int p = from; p < to; ++p)
    for (int i = 0; i < samples; ++i) {
      const float u =
          (static_cast<float>(p) + (static_cast<float>(i) + 0.5f) / samples - origin) * scale;
      const float f = std::clamp(u - 0.5f, 0.0f, static_cast<float>(size - 1));
      const int first = static_cast<int>(f);
      taps.push_back({first, std::min(first + 1, size - 1), f - static_cast<float>(first)});
    }
  return taps;
}

// How much of the pixels from..to-1 of one axis the span origin..origin+length covers.
std::vector<float> Coverage(int from, int to, float origin, float length) {
  std::vector<float> cover;
  cover.reserve(static_cast<std::size_t>(std::max(0, to - from)));
  for (int p = from; p < to; ++p)
    cover.push_back(Clamp01(std::min(static_cast<float>(p + 1), origin + length) -
                            std::max(static_cast<float>(p), origin)));
  return cover;
}

bool IsClear(const Premultiplied& p) {
  return p.a == 0 && p.r == 0 && p.g == 0 && p.b == 0;
}

// A pixel's four channels at once: the same sums and products as channel by channel, in one
// instruction each.
using Lanes = float __attribute__((vector_size(16)));
static_assert(sizeof(Premultiplied) == sizeof(Lanes));

Lanes Load(const Premultiplied& p) {
  Lanes v;
  std::memcpy(&v, &p, sizeof v);
  return v;
}

Premultiplied Store(Lanes v) {
  return {v[0], v[1], v[2], v[3]};
}

}  // namespace

void Pixmap::DrawScaled(const Pixmap& src, float x, float y, float w, float h, const Bounds& clip) {
  if (src.width_ <= 0 || src.height_ <= 0 || w <= 0 || h <= 0) return;
  const int left = std::max({0, clip.left, static_cast<int>(std::floor(x))});
  const int top = std::max({0, clip.top, static_cast<int>(std::floor(y))});
  const int right = std::min({width_, clip.right, static_cast<int>(std::ceil(x + w))});
  const int bottom = std::min({height_, clip.bottom, static_cast<int>(std::ceil(y + h))});
  if (left >= right || top >= bottom) return;
  // Unscaled on whole pixels (a drawing's layers, mostly): each target pixel is one source
  // pixel, so it is laid over as it is; clear ones change nothing, opaque ones replace.
  if (w == static_cast<float>(src.width_) && h == static_cast<float>(src.height_) &&
      x == std::floor(x) && y == std::floor(y)) {
    const int dx = static_cast<int>(x), dy = static_cast<int>(y);
    for (int py = top; py < bottom; ++py) {
      const Premultiplied* from = &src.pixels_[src.Index(left - dx, py - dy)];
      Premultiplied* to = &pixels_[Index(left, py)];
      for (int px = 0; px < right - left; ++px) {
        const Premultiplied& s = from[px];
        if (s.a == 1)
          to[px] = s;
        else if (!IsClear(s))
          Over(to[px], s);
      }
    }
    return;
  }
  const float sx = static_cast<float>(src.width_) / w, sy = static_cast<float>(src.height_) / h;
  // Samples per target pixel and axis: enough to cover the source pixels beneath it.
  const int nx = std::max(1, static_cast<int>(std::ceil(sx))),
            ny = std::max(1, static_cast<int>(std::ceil(sy)));
  const float weight = 1.0f / static_cast<float>(nx * ny);
  const auto columns = Taps(left, right, nx, x, sx, src.width_);
  const auto rows = Taps(top, bottom, ny, y, sy, src.height_);
  const auto coverX = Coverage(left, right, x, w);
  const auto coverY = Coverage(top, bottom, y, h);
  const auto mix = [](Lanes a, Lanes b, float t) { return a + (b - a) * t; };
  for (int py = top; py < bottom; ++py) {
    const Tap* rowTaps = &rows[static_cast<std::size_t>((py - top) * ny)];
    const float cy = coverY[static_cast<std::size_t>(py - top)];
    Premultiplied* to = &pixels_[Index(0, py)];
    for (int px = left; px < right; ++px) {
      const Tap* columnTaps = &columns[static_cast<std::size_t>((px - left) * nx)];
      Lanes sum{};
      for (int j = 0; j < ny; ++j) {
        const Tap& v = rowTaps[j];
        const Premultiplied* upper = &src.pixels_[src.Index(0, v.first)];
        const Premultiplied* lower = &src.pixels_[src.Index(0, v.second)];
        for (int i = 0; i < nx; ++i) {
          const Tap& u = columnTaps[i];
          sum += mix(mix(Load(upper[u.first]), Load(upper[u.second]), u.t),
                     mix(Load(lower[u.first]), Load(lower[u.second]), u.t), v.t);
        }
      }
      const Premultiplied laid = Store(sum);
      if (IsClear(laid)) continue;  // laying nothing over a pixel leaves it as it is
      const float k = weight * coverX[static_cast<std::size_t>(px - left)] * cy;
      const Lanes scaled = sum * k;
      // Over, four channels at once: src + dst * (1 - src alpha).
      to[px] = Store(scaled + Load(to[px]) * (1 - scaled[3]));
    }
  }
}

void Pixmap::DrawTurned(const Pixmap& src, const engine::Rect& box, float degrees,
                        const Bounds& clip) {
  if (src.width_ <= 0 || src.height_ <= 0 || box.width <= 0 || box.height <= 0) return;
  if (degrees == 0) return DrawScaled(src, box.x, box.y, box.width, box.height, clip);
  const float turn = degrees * engine::math::kDeg2Rad;
  const float c = std::cos(turn), s = std::sin(turn);
  const engine::Vector2 mid = box.center();
  const float halfW = (std::abs(box.width * c) + std::abs(box.height * s)) / 2;
  const float halfH = (std::abs(box.width * s) + std::abs(box.height * c)) / 2;
  const int left = std::max({0, clip.left, static_cast<int>(std::floor(mid.x - halfW))});
  const int top = std::max({0, clip.top, static_cast<int>(std::floor(mid.y - halfH))});
  const int right = std::min({width_, clip.right, static_cast<int>(std::ceil(mid.x + halfW))});
  const int bottom = std::min({height_, clip.bottom, static_cast<int>(std::ceil(mid.y + halfH))});
  const float sx = static_cast<float>(src.width_) / box.width;
  const float sy = static_cast<float>(src.height_) / box.height;
  constexpr int kSub = 3;  // samples a pixel and axis, which smooth the turned edges
  constexpr float kWeight = 1.0f / (kSub * kSub);
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px) {
      Premultiplied sum;
      for (int j = 0; j < kSub; ++j)
        for (int i = 0; i < kSub; ++i) {
          const float dx = static_cast<float>(px) + (static_cast<float>(i) + 0.5f) / kSub - mid.x;
          const float dy = static_cast<float>(py) + (static_cast<float>(j) + 0.5f) / kSub - mid.y;
          // Turned back (rows go down, so clockwise is the usual positive turn).
          const float u = (c * dx + s * dy + box.width / 2) * sx;
          const float v = (-s * dx + c * dy + box.height / 2) * sy;
          if (u < 0 || v < 0 || u >= static_cast<float>(src.width_) ||
              v >= static_cast<float>(src.height_))
            continue;
          const auto p = src.Sample(u, v);
          sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
        }
      Over(at(px, py), {sum.r * kWeight, sum.g * kWeight, sum.b * kWeight, sum.a * kWeight});
    }
}

std::vector<std::uint8_t> Pixmap::ToRgba8() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  for (int y = 0; y < height_; ++y)
    RowToRgba8(y, &out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4]);
  return out;
}

void Pixmap::RowToRgba8(int y, std::uint8_t* out) const {
  const Premultiplied* row = &pixels_[Index(0, y)];
  for (std::size_t i = 0; i < static_cast<std::size_t>(width_); ++i)
    RowToRgba8Pixel(row[i], &out[i * 4]);
}

void Pixmap::RowToRgba8Pixel(const Premultiplied& pixel, std::uint8_t* out) {
  using Whole = int __attribute__((vector_size(16)));
  const Lanes zero{}, one{1, 1, 1, 1};
  const Lanes p = Load(pixel);
  // Straight colour: the channels divided by alpha (an opaque pixel's stay as they are).
  const float a = p[3];
  const float inv = a == 1 ? 1 : a > 0 ? 1 / a : 0;
  Lanes c = p * Lanes{inv, inv, inv, 1};
  c = c < zero ? zero : (c > one ? one : c);
  c *= 255.0f;
  // Rounded half away from zero, as lround does: c is 0..255, where truncating is
  // flooring and taking the whole part off is exact.
  const Whole whole = __builtin_convertvector(c, Whole);
  const Whole up = (c - __builtin_convertvector(whole, Lanes)) >= 0.5f;  // -1 where it rounds up
  const Whole bytes = whole - up;
  for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>(bytes[k]);
}

std::vector<std::uint8_t> Pixmap::ToPremultipliedRgba8() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  using Whole = int __attribute__((vector_size(16)));
  const Lanes zero{}, one{1, 1, 1, 1};
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    Lanes c = Load(pixels_[i]);
    c = c < zero ? zero : (c > one ? one : c);
    // A colour channel never exceeds its alpha, whatever rounding left behind.
    const float a = c[3];
    c = c > Lanes{a, a, a, a} ? Lanes{a, a, a, a} : c;
    const Whole bytes = __builtin_convertvector(c * 255.0f + 0.5f, Whole);
    for (int k = 0; k < 4; ++k) out[i * 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(bytes[k]);
  }
  return out;
}

bool Pixmap::RowToRgb8(int y, std::uint8_t* out) const {
  using Whole = int __attribute__((vector_size(16)));
  using Bytes = std::uint8_t __attribute__((vector_size(4)));
  constexpr float kOpaque = 254.5f / 255;  // at and above: an alpha byte of 255
  const Lanes zero{}, one{1, 1, 1, 1}, half{0.5f, 0.5f, 0.5f, 0.5f};
  const Premultiplied* row = &pixels_[Index(0, y)];
  const auto w = static_cast<std::size_t>(width_);
  // One pixel: its colour as it is when wholly opaque (rounded half up as RowToRgba8 rounds:
  // c * 255 + 0.5 is exact below 256), else divided by its alpha, as RowToRgba8 has it.
  const auto pixel = [&](std::size_t x, std::uint8_t* to) {
    const Premultiplied& p = row[x];
    Bytes rgba;
    if (p.a == 1) {
      Lanes c = Load(p);
      c = c < zero ? zero : (c > one ? one : c);
      rgba = __builtin_convertvector(__builtin_convertvector(c * 255.0f + half, Whole), Bytes);
    } else {
      if (p.a < kOpaque) return false;
      std::uint8_t bytes[4];
      RowToRgba8Pixel(p, bytes);
      std::memcpy(&rgba, bytes, 4);
    }
    to[0] = rgba[0], to[1] = rgba[1], to[2] = rgba[2];
    return true;
  };
  std::size_t x = 0;
#if defined(__SSE2__)
  // Four wholly opaque pixels at a time, packed to bytes together.
  const __m128 low = _mm_setzero_ps(), high = _mm_set1_ps(1), scale = _mm_set1_ps(255),
               round = _mm_set1_ps(0.5f);
  const auto bytes = [&](__m128 c) {
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_max_ps(c, low), high), scale), round));
  };
  for (; x + 4 <= w; x += 4, out += 12) {
    const float* f = &row[x].r;
    const __m128 p0 = _mm_loadu_ps(f), p1 = _mm_loadu_ps(f + 4), p2 = _mm_loadu_ps(f + 8),
                 p3 = _mm_loadu_ps(f + 12);
    const __m128 alphas = _mm_shuffle_ps(_mm_unpackhi_ps(p0, p1), _mm_unpackhi_ps(p2, p3),
                                         _MM_SHUFFLE(3, 2, 3, 2));
    if (_mm_movemask_ps(_mm_cmpeq_ps(alphas, high)) != 0xf) {
      for (std::size_t i = 0; i < 4; ++i)
        if (!pixel(x + i, out + 3 * i)) return false;
      continue;
    }
    alignas(16) std::uint8_t rgba[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rgba),
                    _mm_packus_epi16(_mm_packs_epi32(bytes(p0), bytes(p1)),
                                     _mm_packs_epi32(bytes(p2), bytes(p3))));
    for (int i = 0; i < 4; ++i) std::memcpy(out + 3 * i, rgba + 4 * i, 3);
  }
#endif
  for (; x < w; ++x, out += 3)
    if (!pixel(x, out)) return false;
  return true;
}

Pixmap Pixmap::FromRgba8(const std::uint8_t* rgba, int width, int height, int pitch) {
  Pixmap out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = rgba + static_cast<std::ptrdiff_t>(y) * pitch + x * 4;
      out.at(x, y) = Premultiply({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f}, 1);
    }
  return out;
}

Pixmap DrawShape(const engine::DrawingPart& drawing, int width, int height) {
  Pixmap out(width, height);
  DrawShapeInto(out, drawing,
                {0, 0, static_cast<float>(out.width()), static_cast<float>(out.height())});
  return out;
}

void DrawShapeInto(Pixmap& dst, const engine::DrawingPart& drawing, const engine::Rect& box,
                   const Bounds& clip) {
  if (!(box.width > 0) || !(box.height > 0)) return;
  const float hw = box.width / 2, hh = box.height / 2;
  const float cx = box.x + hw, cy = box.y + hh;
  const int left = std::max({0, clip.left, static_cast<int>(std::floor(box.x))});
  const int top = std::max({0, clip.top, static_cast<int>(std::floor(box.y))});
  const int right =
      std::min({dst.width(), clip.right, static_cast<int>(std::ceil(box.x + box.width))});
  const int bottom =
      std::min({dst.height(), clip.bottom, static_cast<int>(std::ceil(box.y + box.height))});
  if (left >= right || top >= bottom) return;
  const float band = std::min(drawing.outlineWidth, std::min(hw, hh));
  // The pixel as the shape covers it. Inside: wholly covered and, with an outline, wholly fill.
  const auto shade = [&](int x, int y, bool& inside) {
    const float d = Distance(drawing, static_cast<float>(x) + 0.5f - cx,
                             static_cast<float>(y) + 0.5f - cy, hw, hh);
    const float outer = Clamp01(0.5f - d);
    if (outer <= 0) {
      inside = false;
      return Premultiplied{};
    }
    if (!drawing.hasOutline) {
      inside = outer == 1;
      return Premultiply(drawing.color, outer);
    }
    const float fill = Clamp01(0.5f - (d + band));
    const float t = fill / outer;  // how much of it is fill
    inside = outer == 1 && fill == 1;
    return Premultiply(engine::math::Lerp(drawing.outline, drawing.color, t), outer);
  };
  // An opaque pixel replaces what is under it; a clear one leaves it.
  const auto lay = [](Premultiplied& to, const Premultiplied& p) {
    if (p.a == 1)
      to = p;
    else if (!IsClear(p))
      Over(to, p);
  };
  const Premultiplied inner = Premultiply(
      drawing.hasOutline ? engine::math::Lerp(drawing.outline, drawing.color, 1.0f) : drawing.color,
      1);
  // Rectangles, rounded ones and circles are convex with an exact distance: within a row the
  // inside is one run, so only the pixels up to it from either end need their distance.
  const bool convex = drawing.shape != engine::DrawingPart::Shape::Ellipse;
  for (int y = top; y < bottom; ++y) {
    Premultiplied* row = &dst.at(0, y);
    bool inside = false;
    int x = left;
    for (; x < right; ++x) {
      lay(row[x], shade(x, y, inside));
      if (inside && convex) break;
    }
    if (x >= right) continue;
    int end = right - 1;
    for (; end > x; --end) {
      lay(row[end], shade(end, y, inside));
      if (inside) break;
    }
    if (inner.a == 1)
      std::fill(row + x + 1, row + std::max(x + 1, end), inner);
    else
      for (int i = x + 1; i < end; ++i) lay(row[i], inner);
  }
}

engine::Rect EmojiBox(const engine::DrawingPart& drawing, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (drawing.text.empty()) {
    const float side = 0.8f * std::min(w, h);
    return {(w - side) / 2, (h - side) / 2, side, side};
  }
  const float side = std::min(0.8f * w, 0.58f * h);
  return {(w - side) / 2, 0.36f * h - side / 2, side, side};
}

engine::Rect TextBox(const engine::DrawingPart& drawing, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (drawing.emoji.empty()) return {0.08f * w, 0.2f * h, 0.84f * w, 0.6f * h};
  return {0.08f * w, 0.68f * h, 0.84f * w, 0.26f * h};
}

Pixmap FallbackPicture(int width, int height) {
  Pixmap out(width, height);
  out.Fill({1, 0, 1, 1});
  const int border = std::max(1, std::min(width, height) / 16);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x < border || y < border || x >= width - border || y >= height - border)
        out.at(x, y) = {0.2f, 0, 0.2f, 1};
  return out;
}

}  // namespace raster
