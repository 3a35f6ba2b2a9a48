// Textures: premultiplied uploads (or straight ones with bled colour), atlas pages.
#include "platform/window/textures.h"

#include <algorithm>

namespace window {

namespace {

// The source as it is plus what it leaves of the destination, for colour and alpha alike.
SDL_BlendMode PremultipliedBlend() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Straight RGBA whose clear pixels take the mean colour of their seen neighbours, so that
// smooth scaling mixes an edge with its own colour rather than with black.
void BleedIntoClear(std::vector<std::uint8_t>& rgba, int w, int h) {
  const std::vector<std::uint8_t> seen = rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      if (p[3] != 0) continue;
      int r = 0, g = 0, b = 0, n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const std::uint8_t* q = &seen[(static_cast<std::size_t>(ny) * w + nx) * 4];
          if (q[3] == 0) continue;
          r += q[0], g += q[1], b += q[2], ++n;
        }
      if (n > 0) {
        p[0] = static_cast<std::uint8_t>(r / n);
        p[1] = static_cast<std::uint8_t>(g / n);
        p[2] = static_cast<std::uint8_t>(b / n);
      }
    }
}

bool Opaque(const raster::Premultiplied& p) {
  return p.a >= 254.5f / 255;
}

}  // namespace

SDL_Rect SolidArea(const raster::Pixmap& pixmap) {
  const int w = pixmap.width(), h = pixmap.height();
  // The longest run of wholly opaque rows, and of wholly opaque columns.
  const auto longest = [](int count, auto&& whole) {
    int best = 0, bestStart = 0, run = 0;
    for (int i = 0; i < count; ++i) {
      run = whole(i) ? run + 1 : 0;
      if (run > best) best = run, bestStart = i - run + 1;
    }
    return std::pair{bestStart, best};
  };
  const auto [top, rows] = longest(h, [&](int y) {
    for (int x = 0; x < w; ++x)
      if (!Opaque(pixmap.at(x, y))) return false;
    return true;
  });
  const auto [left, columns] = longest(w, [&](int x) {
    for (int y = 0; y < h; ++y)
      if (!Opaque(pixmap.at(x, y))) return false;
    return true;
  });
  SDL_Rect band = rows * w >= columns * h ? SDL_Rect{0, top, w, rows} : SDL_Rect{left, 0, columns, h};
  if (band.w <= 0 || band.h <= 0) return {};
  // Smooth scaling reaches a pixel past the band on its inner sides (the picture's own edges
  // repeat outwards).
  if (band.x > 0) ++band.x, --band.w;
  if (band.x + band.w < w) --band.w;
  if (band.y > 0) ++band.y, --band.h;
  if (band.y + band.h < h) --band.h;
  return band.w > 0 && band.h > 0 ? band : SDL_Rect{};
}

TextureMaker::TextureMaker(SDL_Renderer& renderer) : renderer_(renderer) {
  // Premultiplied blending where the renderer has it: a texture takes the blend or refuses it.
  TextureHandle probe(
      SDL_CreateTexture(&renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1));
  if (probe && SDL_SetTextureBlendMode(probe.get(), PremultipliedBlend()) == 0 &&
      SDL_SetRenderDrawBlendMode(&renderer, PremultipliedBlend()) == 0) {
    premultiplied_ = true;
    blend_ = PremultipliedBlend();
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(&renderer, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0)
    pageSide_ = std::min({kPageSide, info.max_texture_width, info.max_texture_height});
}

std::vector<std::uint8_t> TextureMaker::Bytes(const raster::Pixmap& pixmap) const {
  if (premultiplied_) return pixmap.ToPremultipliedRgba8();
  auto rgba = pixmap.ToRgba8();
  BleedIntoClear(rgba, pixmap.width(), pixmap.height());
  return rgba;
}

Texture TextureMaker::Own(const raster::Pixmap& pixmap) {
  Texture out;
  out.handle.reset(SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     pixmap.width(), pixmap.height()));
  if (!out.handle) return out;
  const auto bytes = Bytes(pixmap);
  SDL_UpdateTexture(out.handle.get(), nullptr, bytes.data(), pixmap.width() * 4);
  SDL_SetTextureBlendMode(out.handle.get(), blend_);
  SDL_SetTextureScaleMode(out.handle.get(), SDL_ScaleModeLinear);
  out.page = out.handle.get();
  out.area = {0, 0, pixmap.width(), pixmap.height()};
  out.pageWidth = pixmap.width();
  out.pageHeight = pixmap.height();
  return out;
}

bool TextureMaker::Place(Page& page, int w, int h, SDL_Point& at) {
  // Shelves: pictures left to right along the open shelf; a new shelf when one does not fit.
  if (page.x + w > page.side) {
    page.shelfY += page.shelfHeight;
    page.shelfHeight = 0;
    page.x = 0;
  }
  if (page.shelfY + h > page.side || w > page.side) return false;
  at = {page.x, page.shelfY};
  page.x += w;
  page.shelfHeight = std::max(page.shelfHeight, h);
  return true;
}

Texture TextureMaker::Make(const raster::Pixmap& pixmap, bool shared) {
  const int w = pixmap.width(), h = pixmap.height();
  if (w <= 0 || h <= 0) return {};
  Texture out;
  const int cellW = w + 2 * kBorder, cellH = h + 2 * kBorder;
  if (shared && w <= kLargestShared && h <= kLargestShared && cellW <= pageSide_ &&
      cellH <= pageSide_) {
    SDL_Point at{};
    Page* page = nullptr;
    for (auto& p : pages_)
      if (Place(p, cellW, cellH, at)) {
        page = &p;
        break;
      }
    if (!page) {
      Page fresh;
      fresh.side = pageSide_;
      fresh.texture.reset(SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_RGBA32,
                                            SDL_TEXTUREACCESS_STATIC, pageSide_, pageSide_));
      if (fresh.texture) {
        SDL_SetTextureBlendMode(fresh.texture.get(), blend_);
        SDL_SetTextureScaleMode(fresh.texture.get(), SDL_ScaleModeLinear);
        pages_.push_back(std::move(fresh));
        if (Place(pages_.back(), cellW, cellH, at)) page = &pages_.back();
      }
    }
    if (page) {
      // The picture with its edge pixels repeated kBorder times round it.
      const auto bytes = Bytes(pixmap);
      std::vector<std::uint8_t> cell(static_cast<std::size_t>(cellW) * cellH * 4);
      for (int y = 0; y < cellH; ++y)
        for (int x = 0; x < cellW; ++x) {
          const int sx = std::clamp(x - kBorder, 0, w - 1), sy = std::clamp(y - kBorder, 0, h - 1);
          std::copy_n(&bytes[(static_cast<std::size_t>(sy) * w + sx) * 4], 4,
                      &cell[(static_cast<std::size_t>(y) * cellW + x) * 4]);
        }
      const SDL_Rect where{at.x, at.y, cellW, cellH};
      SDL_UpdateTexture(page->texture.get(), &where, cell.data(), cellW * 4);
      out.page = page->texture.get();
      out.area = {at.x + kBorder, at.y + kBorder, w, h};
      out.pageWidth = out.pageHeight = page->side;
    }
  }
  if (!out.page) out = Own(pixmap);
  if (!out.page) return out;
  out.width = w;
  out.height = h;
  out.id = nextId_++;
  out.solid = SolidArea(pixmap);
  return out;
}

}  // namespace window
