// The frame's draw list: triangles, their boxes, covers and signatures.
#include "platform/window/draw_list.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/window/damage.h"

namespace window {

namespace {

constexpr int kCornerSteps = 6;  // segments of a round corner

// Clamps, then rounds to nearest: 0.5 becomes 128.
Uint8 Byte(float v) {
  return static_cast<Uint8>(std::lround(engine::math::Clamp01(v) * 255));
}

// Negated comparisons, so a NaN size counts as empty.
bool Empty(const SDL_FRect& r) {
  return !(r.w > 0) || !(r.h > 0);
}

}  // namespace

// Tests the centres of the outermost pixels, not their edges: an outer span of 0.4 to 9.6 still
// covers pixels 0 to 9, as 0.5 and 9.5 lie inside. A centre exactly on the edge does not count.
bool Covers(const SDL_FRect& outer, const SDL_Rect& inner) {
  if (Empty(outer) || inner.w <= 0 || inner.h <= 0) return false;
  return static_cast<float>(inner.x) + 0.5f > outer.x &&
         static_cast<float>(inner.y) + 0.5f > outer.y &&
         static_cast<float>(inner.x + inner.w) - 0.5f < outer.x + outer.w &&
         static_cast<float>(inner.y + inner.h) - 0.5f < outer.y + outer.h;
}

void DrawList::Begin(int width, int height, bool premultiplied) {
  width_ = width;
  height_ = height;
  premultiplied_ = premultiplied;
  items_.clear();
  vertices_.clear();
}

// With premultiplied colours the alpha is multiplied in before rounding: red at alpha 0.5 gives
// (128, 0, 0, 128), otherwise (255, 0, 0, 128).
SDL_Color DrawList::Vertex(engine::Color c) const {
  const float a = engine::math::Clamp01(c.a);
  if (premultiplied_) return {Byte(c.r * a), Byte(c.g * a), Byte(c.b * a), Byte(a)};
  return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(a)};
}

// Each shape is one Open, its Points, then one Close. The item remembers where its vertices start,
// so shapes cannot be nested or interleaved.
void DrawList::Open(const Texture* texture) {
  DrawItem item;
  item.texture = texture ? texture->get() : nullptr;
  item.first = static_cast<std::uint32_t>(vertices_.size());
  items_.push_back(item);
}

void DrawList::Point(float x, float y, SDL_Color color, float u, float v) {
  vertices_.push_back({{x, y}, color, {u, v}});
}

// Finishes the last opened item: measures its vertices, clips the box to the screen, and either
// keeps the item with its signature or takes it out again.
void DrawList::Close(const Texture* texture, const SDL_FRect& cover, bool opaque, bool exact) {
  DrawItem& item = items_.back();
  item.count = static_cast<std::uint32_t>(vertices_.size()) - item.first;
  // Inverted limits: with no vertices r stays below l, and the item is dropped as unseen.
  float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
  for (std::uint32_t i = item.first; i < item.first + item.count; ++i) {
    const SDL_FPoint p = vertices_[i].position;
    l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
  }
  l = std::max(l, 0.0f), t = std::max(t, 0.0f);
  r = std::min(r, static_cast<float>(width_)), b = std::min(b, static_cast<float>(height_));
  // Nothing on the screen (or nothing with any colour): left out.
  bool seen = r > l && b > t;
  if (seen && !opaque) {
    seen = false;
    for (std::uint32_t i = item.first; i < item.first + item.count && !seen; ++i)
      seen = vertices_[i].color.a > 0;
  }
  if (!seen || item.count == 0) {
    // The item's vertices are the last in the list, so cutting back to `first` removes exactly
    // those.
    vertices_.resize(item.first);
    items_.pop_back();
    return;
  }
  item.bounds = {l, t, r - l, b - t};
  item.cover = cover;
  item.opaque = opaque;
  item.exact = exact;
  // The vertex bytes hold position, colour and texture coordinates but not which texture is used,
  // so its id goes into the seed. Doubling leaves the low bit for `opaque`: id 5 gives 10 or 11.
  const std::uint64_t seed = (texture ? texture->id : 0) * 2 + (opaque ? 1 : 0);
  item.signature =
      HashBytes(&vertices_[item.first], item.count * sizeof(SDL_Vertex), seed);
}

void DrawList::Clear(engine::Color color) {
  Open(nullptr);
  // Alpha is fixed at 255 whatever the colour says, so there is nothing to premultiply and Vertex
  // is not needed.
  const SDL_Color c = {Byte(color.r), Byte(color.g), Byte(color.b), 255};
  const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
  for (const SDL_FPoint p : {SDL_FPoint{0, 0}, {w, 0}, {w, h}, {0, 0}, {w, h}, {0, h}})
    Point(p.x, p.y, c);
  Close(nullptr, {0, 0, w, h}, true);
}

void DrawList::Fill(const SDL_FRect& rect, engine::Color color) {
  if (Empty(rect)) return;
  Open(nullptr);
  const SDL_Color c = Vertex(color);
  const float l = rect.x, t = rect.y, r = rect.x + rect.w, b = rect.y + rect.h;
  for (const SDL_FPoint p : {SDL_FPoint{l, t}, {r, t}, {r, b}, {l, t}, {r, b}, {l, b}})
    Point(p.x, p.y, c);
  // Tests the float alpha, not the byte: 0.999 rounds to 255 but still gets no cover and is not
  // marked opaque.
  Close(nullptr, color.a >= 1 ? rect : SDL_FRect{}, color.a >= 1);
}

void DrawList::Outline(const SDL_FRect& rect, engine::Color color, float width) {
  if (Empty(rect)) return;
  // At most half of either side, so opposite bars can meet but not overlap: a 10 × 4 box with
  // width 5 gets 2.
  width = std::min({width, rect.w / 2, rect.h / 2});
  Open(nullptr);
  const SDL_Color c = Vertex(color);
  const auto quad = [&](float l, float t, float r, float b) {
    for (const SDL_FPoint p : {SDL_FPoint{l, t}, {r, t}, {r, b}, {l, t}, {r, b}, {l, b}})
      Point(p.x, p.y, c);
  };
  const float l = rect.x, t = rect.y, r = rect.x + rect.w, b = rect.y + rect.h;
  quad(l, t, r, t + width);
  quad(l, b - width, r, b);
  // The side bars run between the top and bottom ones. Overlapping corners would be blended twice
  // and show darker or brighter in a translucent colour.
  quad(l, t + width, l + width, b - width);
  quad(r - width, t + width, r, b - width);
  Close(nullptr);
}

// Builds the shape from a full-height middle, two side strips between the corners, and a fan of
// triangles for each corner. The pieces only touch, so a translucent colour is blended evenly.
void DrawList::RoundRect(const SDL_FRect& rect, float radius, engine::Color color) {
  if (Empty(rect)) return;
  // Half the shorter side is the largest radius at which the corners still fit; at that limit the
  // shape has fully round ends.
  radius = std::clamp(radius, 0.0f, std::min(rect.w, rect.h) / 2);
  Open(nullptr);
  const SDL_Color c = Vertex(color);
  const auto tri = [&](SDL_FPoint a, SDL_FPoint b, SDL_FPoint d) {
    Point(a.x, a.y, c);
    Point(b.x, b.y, c);
    Point(d.x, d.y, c);
  };
  const auto quad = [&](float x0, float y0, float x1, float y1) {
    tri({x0, y0}, {x1, y0}, {x1, y1});
    tri({x0, y0}, {x1, y1}, {x0, y1});
  };
  const float l = rect.x, t = rect.y, r = rect.x + rect.w, b = rect.y + rect.h;
  quad(l + radius, t, r - radius, b);
  quad(l, t + radius, l + radius, b - radius);
  quad(r - radius, t + radius, r, b - radius);
  const SDL_FPoint centres[4] = {{l + radius, t + radius},
                                 {r - radius, t + radius},
                                 {r - radius, b - radius},
                                 {l + radius, b - radius}};
  for (int corner = 0; corner < 4; ++corner) {
    // Angles grow clockwise on screen because y goes down. Corner 0 sweeps from π (left) to 1.5π
    // (up), the top left; each next corner starts a quarter turn on, matching the order of
    // `centres`.
    const float start = engine::math::kPi * (1 + 0.5f * static_cast<float>(corner));
    for (int i = 0; i < kCornerSteps; ++i) {
      const float a0 = start + engine::math::kPi / 2 * static_cast<float>(i) / kCornerSteps;
      const float a1 = start + engine::math::kPi / 2 * static_cast<float>(i + 1) / kCornerSteps;
      const SDL_FPoint o = centres[corner];
      tri(o, {o.x + std::cos(a0) * radius, o.y + std::sin(a0) * radius},
          {o.x + std::cos(a1) * radius, o.y + std::sin(a1) * radius});
    }
  }
  // The cross between the corners covers wholly; the wider of its two bars is kept.
  SDL_FRect cover{};
  // A 100 × 40 box with radius 10 keeps a bar of 100 × 20, starting 10 below the top. With radius
  // 20 the bar has no height, and Covers rejects it as empty.
  if (color.a >= 1)
    cover = rect.w - 2 * radius >= rect.h - 2 * radius
                ? SDL_FRect{l, t + radius, rect.w, rect.h - 2 * radius}
                : SDL_FRect{l + radius, t, rect.w - 2 * radius, rect.h};
  Close(nullptr, cover);
}

void DrawList::Picture(const Texture& texture, const SDL_FRect& dst, engine::Color tint) {
  Picture(texture,
          {0, 0, static_cast<float>(texture.width), static_cast<float>(texture.height)}, dst,
          tint);
}

void DrawList::Picture(const Texture& texture, const SDL_FRect& src, const SDL_FRect& dst,
                       engine::Color tint, double degrees, SDL_FPoint pivot,
                       SDL_RendererFlip flip) {
  // An item without a texture is drawn as plain colour, so a picture whose texture is absent must
  // be left out here. An empty `src` would also divide by zero in the scale below.
  if (!texture.get() || Empty(dst) || Empty(src)) return;
  Open(&texture);
  const SDL_Color c = Vertex(tint);
  const float pw = static_cast<float>(texture.pageWidth), ph = static_cast<float>(texture.pageHeight);
  // `src` counts from the picture's own corner, while texture coordinates are fractions of the
  // whole page: area.x 64 and a 32-wide `src` at 0 on a 256-wide page give 0.25 to 0.375.
  float u0 = (static_cast<float>(texture.area.x) + src.x) / pw;
  float u1 = (static_cast<float>(texture.area.x) + src.x + src.w) / pw;
  float v0 = (static_cast<float>(texture.area.y) + src.y) / ph;
  float v1 = (static_cast<float>(texture.area.y) + src.y + src.h) / ph;
  // Flipping swaps the texture coordinates and leaves the corners alone, so the picture keeps its
  // place on the screen.
  if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
  if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
  // Whole turns such as 360 or -720 count as upright and skip the rotation, whose rounding would
  // move the corners slightly.
  const double turns = degrees / 360.0;
  const bool upright = turns == std::floor(turns);
  // Drawn at its own size on whole pixels: screen pixels and picture pixels coincide.
  const bool exact = upright && dst.w == src.w && dst.h == src.h && dst.x == std::floor(dst.x) &&
                     dst.y == std::floor(dst.y) && src.x == std::floor(src.x) &&
                     src.y == std::floor(src.y);
  SDL_FPoint corners[4] = {
      {dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
  if (!upright) {
    const double rad = degrees * engine::math::kDeg2Rad;
    const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    // The pivot is measured from the top left of `dst`. With y going down, positive degrees turn
    // clockwise.
    const float cx = dst.x + pivot.x, cy = dst.y + pivot.y;
    for (auto& p : corners) {
      const float dx = p.x - cx, dy = p.y - cy;
      p = {cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
    }
  }
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i : {0, 1, 2, 0, 2, 3}) Point(corners[i].x, corners[i].y, c, us[i], vs[i]);

  // What it covers wholly: the picture's solid part inside `src`, where it lands in `dst`.
  SDL_FRect cover{};
  const SDL_Rect& solid = texture.solid;
  // The cover is an upright rectangle, so a turned picture gets none, and neither does a
  // translucent tint.
  if (upright && tint.a >= 1 && solid.w > 0 && solid.h > 0) {
    const float sl = std::max(src.x, static_cast<float>(solid.x));
    const float st = std::max(src.y, static_cast<float>(solid.y));
    const float sr = std::min(src.x + src.w, static_cast<float>(solid.x + solid.w));
    const float sb = std::min(src.y + src.h, static_cast<float>(solid.y + solid.h));
    if (sr > sl && sb > st) {
      // For a 32-wide `src` drawn 64 wide, a solid part from 4 to 20 lands at 8 to 40. Flipped
      // horizontally it is mirrored within `dst`, to 24 to 56.
      const float kx = dst.w / src.w, ky = dst.h / src.h;
      float l = (sl - src.x) * kx, r = (sr - src.x) * kx;
      float t = (st - src.y) * ky, b = (sb - src.y) * ky;
      if (flip & SDL_FLIP_HORIZONTAL) std::tie(l, r) = std::pair{dst.w - r, dst.w - l};
      if (flip & SDL_FLIP_VERTICAL) std::tie(t, b) = std::pair{dst.h - b, dst.h - t};
      cover = {dst.x + l, dst.y + t, r - l, b - t};
    }
  }
  // Opaque all over: the solid part holds the whole of `src`.
  const bool opaque = upright && tint.a >= 1 && solid.w > 0 &&
                      static_cast<float>(solid.x) <= src.x && static_cast<float>(solid.y) <= src.y &&
                      static_cast<float>(solid.x + solid.w) >= src.x + src.w &&
                      static_cast<float>(solid.y + solid.h) >= src.y + src.h;
  Close(&texture, cover, opaque, exact);
}

// Draws one triangle from the centre to each pair of neighbouring rim points. The rim is not
// closed: n points give n - 1 triangles, so a full round must repeat its first point at the end.
void DrawList::Fan(const Texture* texture, const SDL_FRect& box, SDL_FPoint centre,
                   const std::vector<SDL_FPoint>& rim, engine::Color color) {
  if (rim.size() < 2 || Empty(box)) return;
  // A null pointer means plain colour. A texture object that holds nothing is skipped, as Open
  // would otherwise turn it into a plain shape.
  if (texture && !texture->get()) return;
  Open(texture);
  const SDL_Color c = Vertex(color);
  const auto point = [&](SDL_FPoint p) {
    float u = 0, v = 0;
    if (texture) {
      // The whole picture is stretched over `box`, and each point takes the part lying under it:
      // with box.x 10 and box.w 100, a point at x 60 reads the middle. Points outside the box
      // would read past the picture's area of the page.
      u = (static_cast<float>(texture->area.x) + (p.x - box.x) / box.w * texture->width) /
          static_cast<float>(texture->pageWidth);
      v = (static_cast<float>(texture->area.y) + (p.y - box.y) / box.h * texture->height) /
          static_cast<float>(texture->pageHeight);
    }
    Point(p.x, p.y, c, u, v);
  };
  for (std::size_t i = 1; i < rim.size(); ++i) {
    point(centre);
    point(rim[i - 1]);
    point(rim[i]);
  }
  Close(texture);
}

}  // namespace window
