// The kept frame: damaged rectangles drawn again, batched by texture, covered items skipped.
#include "platform/window/frame_cache.h"

#include <algorithm>

namespace window {

namespace {

bool Crosses(const SDL_FRect& a, const PixelRect& r) {
  return a.x < static_cast<float>(r.x + r.w) && a.y < static_cast<float>(r.y + r.h) &&
         a.x + a.w > static_cast<float>(r.x) && a.y + a.h > static_cast<float>(r.y);
}

}  // namespace

FrameCache::FrameCache(SDL_Renderer& renderer, SDL_BlendMode blend)
    : renderer_(renderer), blend_(blend), targets_(SDL_RenderTargetSupported(&renderer)) {}

bool FrameCache::Target(int width, int height) {
  if (!targets_) return false;
  if (!frame_ || width != frameW_ || height != frameH_) {
    frame_.reset(SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_TARGET, std::max(1, width),
                                   std::max(1, height)));
    frameW_ = width;
    frameH_ = height;
    if (!frame_) {
      targets_ = false;
      return false;
    }
    SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
    damage_.Forget();
  }
  return true;
}

bool FrameCache::Update(const DrawList& list) {
  drawn_.clear();
  drawCalls_ = 0;
  const bool keep = Target(list.width(), list.height());
  damage_.Begin(list.width(), list.height());
  for (const DrawItem& item : list.items())
    damage_.Add(item.bounds.x, item.bounds.y, item.bounds.x + item.bounds.w,
                item.bounds.y + item.bounds.h, item.signature);
  const auto& changed = damage_.End();
  if (changed.empty()) return false;
  if (keep && SDL_SetRenderTarget(&renderer_, frame_.get()) != 0) {
    // The texture cannot be drawn into after all: from now on, frames go whole to the screen.
    frame_.reset();
    targets_ = false;
  }
  if (frame_) {
    drawn_ = changed;
  } else {
    // Straight onto the screen, which shows exactly this list once presented.
    drawn_.assign(1, {0, 0, list.width(), list.height()});
  }
  for (const PixelRect& rect : drawn_) Replay(list, rect);
  SDL_RenderSetClipRect(&renderer_, nullptr);
  if (frame_) SDL_SetRenderTarget(&renderer_, nullptr);
  return true;
}

void FrameCache::Replay(const DrawList& list, const PixelRect& rect) {
  const SDL_Rect clip{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderSetClipRect(&renderer_, &clip);
  const auto& items = list.items();
  // What lies under the last thing that covers the whole rectangle does not show.
  std::size_t start = 0;
  for (std::size_t i = items.size(); i-- > 0;)
    if (Covers(items[i].cover, clip)) {
      start = i;
      break;
    }
  const auto& vertices = list.vertices();
  // Items go in batches of the same texture drawn the same way.
  const DrawItem* batched = nullptr;
  for (std::size_t i = start; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    if (!Crosses(item.bounds, rect)) continue;
    if (batched && (item.texture != batched->texture || item.opaque != batched->opaque ||
                    (item.texture && item.exact != batched->exact)))
      Flush(*batched);
    batched = &item;
    batch_.insert(batch_.end(), vertices.begin() + item.first,
                  vertices.begin() + item.first + item.count);
  }
  if (batched) Flush(*batched);
}

void FrameCache::Flush(const DrawItem& like) {
  const SDL_BlendMode blend = like.opaque ? SDL_BLENDMODE_NONE : blend_;
  if (!like.texture) {
    SDL_SetRenderDrawBlendMode(&renderer_, blend);
  } else {
    SDL_SetTextureBlendMode(like.texture, blend);
    const SDL_ScaleMode scale = like.exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_ScaleMode now = scale;
    if (SDL_GetTextureScaleMode(like.texture, &now) == 0 && now != scale) {
      // A texture's sampling applies at once to draws still queued: they go first.
      SDL_RenderFlush(&renderer_);
      SDL_SetTextureScaleMode(like.texture, scale);
    }
  }
  SDL_RenderGeometry(&renderer_, like.texture, batch_.data(), static_cast<int>(batch_.size()),
                     nullptr, 0);
  batch_.clear();
  ++drawCalls_;
}

void FrameCache::Show() {
  if (!frame_) return;  // already drawn on the screen
  SDL_RenderSetClipRect(&renderer_, nullptr);
  SDL_RenderCopy(&renderer_, frame_.get(), nullptr, nullptr);
}

}  // namespace window
