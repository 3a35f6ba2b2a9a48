// UI text as textures: each text at each pixel size (and wrapping width) is drawn once in
// white and tinted where it is used; textures unused for a while are dropped, so texts
// that change every frame (a countdown) do not pile up.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/window/pictures.h"

namespace window {

class TextCache {
 public:
  TextCache(TextureMaker& textures, Fonts& fonts) : textures_(textures), fonts_(fonts) {}
  // The text at `pixels` pixels a line, wrapped at `wrapWidth` pixels (0: one line), lines
  // aligned as asked; nullptr when there is no font (or nothing to draw).
  const Texture* Get(const std::string& text, int pixels, int wrapWidth, engine::Text::Align align,
                     engine::Log& log);
  // The same for a text object of a scene: found through the slot the object keeps
  // (`drawnSlot`), so a frame that draws an unchanged text makes no copy and no search; the
  // slot is filled again when its words, size, width or alignment change.
  const Texture* Get(const engine::Text& text, int pixels, int wrapWidth, engine::Log& log);
  // Ends a frame: textures not used for kKeepFrames frames are dropped.
  void EndFrame();
  std::size_t size() const { return entries_.size(); }

  static constexpr std::uint64_t kKeepFrames = 120;

 private:
  using Key = std::tuple<std::string, int, int, int>;
  struct Entry {
    Texture texture;
    std::uint64_t used = 0;
  };
  // What one text object drew last; the entry may have been dropped since.
  struct Slot {
    Key key;
    std::weak_ptr<Entry> entry;
  };
  // Slots kept before the dropped ones are handed out again.
  static constexpr std::size_t kSlotsBeforeReuse = 4096;

  std::shared_ptr<Entry> Find(Key key, engine::Log& log);
  static const Texture* Of(const std::shared_ptr<Entry>& entry) {
    return entry && entry->texture.get() ? &entry->texture : nullptr;
  }

  TextureMaker& textures_;
  Fonts& fonts_;
  std::map<Key, std::shared_ptr<Entry>> entries_;
  std::vector<Slot> slots_;  // slot n is drawnSlot n + 1
  std::size_t nextReuse_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace window
