// The UI text cache.
#include "platform/window/text.h"

#include <SDL_ttf.h>

namespace window {

const Texture* TextCache::Get(const std::string& text, int pixels, int wrapWidth,
                              engine::Text::Align align, engine::Log& log) {
  if (text.empty() || pixels <= 0) return nullptr;
  Key key{text, pixels, wrapWidth, static_cast<int>(align)};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.used = frame_;
    return it->second.texture.get() ? &it->second.texture : nullptr;
  }
  TTF_Font* font = fonts_.Text(pixels, log);
  if (!font) return nullptr;
  TTF_SetFontWrappedAlign(font, align == engine::Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : align == engine::Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  // A text that fits on one line is not wrapped (a wrapped one is as wide as its limit).
  int lineW = 0, lineH = 0;
  if (wrapWidth > 0 && text.find('\n') == std::string::npos &&
      TTF_SizeUTF8(font, text.c_str(), &lineW, &lineH) == 0 && lineW <= wrapWidth)
    wrapWidth = 0;
  SurfaceHandle surface(wrapWidth > 0
                            ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                             static_cast<Uint32>(wrapWidth))
                            : TTF_RenderUTF8_Blended(font, text.c_str(), white));
  Entry entry;
  entry.used = frame_;
  if (surface) {
    entry.texture.handle.reset(SDL_CreateTextureFromSurface(&renderer_, surface.get()));
    if (entry.texture.handle) {
      SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
      entry.texture.width = surface->w;
      entry.texture.height = surface->h;
    }
  }
  auto& stored = entries_.emplace(std::move(key), std::move(entry)).first->second;
  return stored.texture.get() ? &stored.texture : nullptr;
}

void TextCache::EndFrame() {
  ++frame_;
  std::erase_if(entries_, [this](const auto& e) { return frame_ - e.second.used > kKeepFrames; });
}

}  // namespace window
