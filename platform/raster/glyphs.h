// Glyphs for pictures: the emoji and the words a drawing names, as pixmaps. The window draws
// them with its font library; pictures made away from the window (the cake album, headless
// too) draw them with FreeType, opened only when the first glyph is asked for
// (font_glyphs.h). Both read the same font files.
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/math.h"
#include "platform/raster/pixmap.h"

namespace engine {
class Log;
}

namespace raster {

struct FontFiles {
  // The colour emoji font has a single bitmap size: glyphs of about 136 × 128 pixels
  // whatever size is asked, drawn once and scaled where they are used.
  std::filesystem::path emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  // The game's type, for words in pictures and UI texts.
  std::filesystem::path text = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// One user at a time: an implementation may keep opened fonts between calls. A glyph that
// cannot be drawn is an empty pixmap (the caller draws a fallback); problems go to `log`,
// each once.
class Glyphs {
 public:
  virtual ~Glyphs() = default;
  // The emoji in colour at the font's own size.
  virtual Pixmap Emoji(const std::string& emoji, engine::Log& log) = 0;
  // One line of words in type `pixels` high, in `color` (straight alpha).
  virtual Pixmap Words(const std::string& text, int pixels, engine::Color color,
                       engine::Log& log) = 0;
  // The width of that line in pixels; negative when the type is missing.
  virtual int WordsWidth(const std::string& text, int pixels, engine::Log& log) = 0;
};

}  // namespace raster
