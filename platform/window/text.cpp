// The UI text cache.
#include "platform/window/text.h"

#include <SDL_ttf.h>

namespace window {

// Turns words into white textures and keeps them by words, pixel size, wrap width and alignment.
// Both lookups fall back on Find, which renders on a miss; a scene's text object first tries its
// slot, whose weak reference does not keep a texture alive. Each hit stamps the entry with the
// frame count that EndFrame advances, so a returned pointer should not be held past EndFrame.
const Texture* TextCache::Get(const std::string& text, int pixels, int wrapWidth,
                              engine::Text::Align align, engine::Log& log) {
  if (text.empty() || pixels <= 0) return nullptr;
  return Of(Find(Key{text, pixels, wrapWidth, static_cast<int>(align)}, log));
}

const Texture* TextCache::Get(const engine::Text& text, int pixels, int wrapWidth,
                              engine::Log& log) {
  if (text.text.empty() || pixels <= 0) return nullptr;
  const int align = static_cast<int>(text.alignment);
  if (text.drawnSlot > 0 && text.drawnSlot <= slots_.size()) {
    Slot& slot = slots_[text.drawnSlot - 1];
    const auto& [words, size, width, aligned] = slot.key;
    if (size == pixels && width == wrapWidth && aligned == align && words == text.text)
      if (auto entry = slot.entry.lock()) {
        // This path bypasses Find, so without the stamp a text drawn every frame would expire.
        entry->used = frame_;
        return Of(entry);
      }
  }
  Key key{text.text, pixels, wrapWidth, align};
  auto entry = Find(key, log);
  if (!entry) return nullptr;
  if (text.drawnSlot == 0 || text.drawnSlot > slots_.size()) {
    // A slot whose entry was dropped is handed out again once there are many: a text that
    // still names it finds another's words there and takes a new slot.
    std::size_t free = slots_.size();
    if (slots_.size() >= kSlotsBeforeReuse)
      for (std::size_t tried = 0; tried < slots_.size(); ++tried) {
        // The search resumes after the last slot handed out and wraps: with 4096 slots and
        // nextReuse_ at 4096, it starts at 0.
        const std::size_t n = (nextReuse_ + tried) % slots_.size();
        if (slots_[n].entry.expired()) {
          free = n;
          break;
        }
      }
    if (free == slots_.size()) slots_.emplace_back();
    nextReuse_ = free + 1;
    text.drawnSlot = static_cast<std::uint32_t>(free + 1);
  }
  // Taken only now, because emplace_back may have moved the slots.
  Slot& slot = slots_[text.drawnSlot - 1];
  slot.key = std::move(key);
  slot.entry = entry;
  return Of(entry);
}

std::shared_ptr<TextCache::Entry> TextCache::Find(Key key, engine::Log& log) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second->used = frame_;
    return it->second;
  }
  const auto& [text, pixels, wrap, aligned] = key;
  // A copy, so that the key keeps the width asked for and the next lookup matches.
  int wrapWidth = wrap;
  const auto align = static_cast<engine::Text::Align>(aligned);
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
  auto entry = std::make_shared<Entry>();
  entry->used = frame_;
  if (surface) entry->texture = textures_.Make(PixmapOf(*surface), false);
  // A failed render is stored too, with no texture, so it is not retried on every call. The key
  // moves last because `text` refers into it.
  entries_.emplace(std::move(key), entry);
  return entry;
}

void TextCache::EndFrame() {
  ++frame_;
  // An entry last used in frame 10 survives at 130 and goes at 131, since 121 > 120.
  std::erase_if(entries_, [this](const auto& e) { return frame_ - e.second->used > kKeepFrames; });
}

}  // namespace window
