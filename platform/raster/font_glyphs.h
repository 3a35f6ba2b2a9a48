// Glyphs drawn with FreeType, for pictures made away from the window. The program links no
// font library: libfreetype is opened the first time a glyph is asked for, so a run that
// makes no picture never loads it. Each FontGlyphs has its own FreeType instance and fonts,
// so it may live on a thread of its own beside the window's font library; it keeps the emoji
// it has drawn, which a picture's drawings repeat.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/raster/glyphs.h"

namespace raster {

class FontGlyphs : public Glyphs {
 public:
  explicit FontGlyphs(FontFiles files = {});
  ~FontGlyphs() override;
  FontGlyphs(const FontGlyphs&) = delete;
  FontGlyphs& operator=(const FontGlyphs&) = delete;

  Pixmap Emoji(const std::string& emoji, engine::Log& log) override;
  Pixmap Words(const std::string& text, int pixels, engine::Color color, engine::Log& log) override;
  int WordsWidth(const std::string& text, int pixels, engine::Log& log) override;

  // Whether FreeType and the fonts' files could be opened so far (false before any glyph).
  bool loaded() const { return state_ != nullptr; }

 private:
  struct State;
  // FreeType and its fonts, made at the first glyph; null with the reason said once.
  State* Open(engine::Log& log);
  // The text font at `pixels`, opened at the first use; null when it cannot be had.
  State* TextAt(int pixels, engine::Log& log);

  FontFiles files_;
  std::unique_ptr<State> state_;
  // Emoji already drawn: the font has one size, so each is decoded once and reused.
  std::map<std::string, Pixmap> emoji_;
  bool failed_ = false;
};

}  // namespace raster
