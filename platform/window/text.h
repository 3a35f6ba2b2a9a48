// UI text as textures: each text at each pixel size (and wrapping width) is drawn once in
// white and tinted where it is used; textures unused for a while are dropped, so texts
// that change every frame (a countdown) do not pile up.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/window/pictures.h"

namespace window {

class TextCache {
 public:
  TextCache(SDL_Renderer& renderer, Fonts& fonts) : renderer_(renderer), fonts_(fonts) {}
  // The text at `pixels` pixels a line, wrapped at `wrapWidth` pixels (0: one line), lines
  // aligned as asked; nullptr when there is no font (or nothing to draw).
  const Texture* Get(const std::string& text, int pixels, int wrapWidth, engine::Text::Align align,
                     engine::Log& log);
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
  SDL_Renderer& renderer_;
  Fonts& fonts_;
  std::map<Key, Entry> entries_;
  std::uint64_t frame_ = 0;
};

}  // namespace window
