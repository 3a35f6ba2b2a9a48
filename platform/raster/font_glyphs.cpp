// FreeType glyphs, opened at run time.
#include "platform/raster/font_glyphs.h"

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/engine/log.h"

namespace raster {

namespace {

#if !defined(__EMSCRIPTEN__)
// The library's name as Debian's libfreetype6 installs it.
constexpr const char* kFreeTypeLibrary = "libfreetype.so.6";
#endif
// It steers the choice of size in Emoji and is the height asked of an emoji font that has no fixed
// sizes.
constexpr int kEmojiSize = 109;  // the colour emoji font's one bitmap size

// The functions of FreeType these glyphs call.
struct FreeType {
  // Each pointer takes its type from the header's declaration, so a call with wrong arguments
  // fails to compile. decltype does not evaluate its operand, so naming the functions here needs
  // nothing from the linker.
  decltype(&::FT_Init_FreeType) init = nullptr;
  decltype(&::FT_Done_FreeType) done = nullptr;
  decltype(&::FT_New_Face) newFace = nullptr;
  decltype(&::FT_Done_Face) doneFace = nullptr;
  decltype(&::FT_Select_Size) selectSize = nullptr;
  decltype(&::FT_Set_Pixel_Sizes) setPixelSizes = nullptr;
  decltype(&::FT_Get_Char_Index) charIndex = nullptr;
  decltype(&::FT_Load_Glyph) loadGlyph = nullptr;
  decltype(&::FT_Get_Kerning) kerning = nullptr;
};

// Opens libfreetype once for the process; the reason when it cannot be had.
const std::variant<FreeType, std::string>& LoadFreeType() {
  // The initialiser runs on the first call only, even when threads race for it, and its result is
  // kept either way: after a failure every later call gets the same reason without another
  // attempt. The library handle is not closed, so the pointers stay valid for the whole process.
  static const std::variant<FreeType, std::string> loaded =
      []() -> std::variant<FreeType, std::string> {
#if defined(__EMSCRIPTEN__)
    // The browser's build links FreeType in: there is nothing to open.
    return FreeType{&::FT_Init_FreeType,  &::FT_Done_FreeType, &::FT_New_Face,
                    &::FT_Done_Face,      &::FT_Select_Size,   &::FT_Set_Pixel_Sizes,
                    &::FT_Get_Char_Index, &::FT_Load_Glyph,    &::FT_Get_Kerning};
#else
    // RTLD_NOW reports unresolved symbols here instead of in the middle of a drawing; RTLD_LOCAL
    // keeps the library's names from resolving symbols of libraries loaded later.
    void* library = ::dlopen(kFreeTypeLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::string(::dlerror());
    FreeType ft;
    // Taking the member by reference lets the cast use that member's own function type. The chain
    // of calls stops at the first name not found.
    const auto find = [&](auto& function, const char* name) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)> >(::dlsym(library, name));
      return function != nullptr;
    };
    if (!find(ft.init, "FT_Init_FreeType") || !find(ft.done, "FT_Done_FreeType") ||
        !find(ft.newFace, "FT_New_Face") || !find(ft.doneFace, "FT_Done_Face") ||
        !find(ft.selectSize, "FT_Select_Size") || !find(ft.setPixelSizes, "FT_Set_Pixel_Sizes") ||
        !find(ft.charIndex, "FT_Get_Char_Index") || !find(ft.loadGlyph, "FT_Load_Glyph") ||
        !find(ft.kerning, "FT_Get_Kerning"))
      return std::string(kFreeTypeLibrary) + " lacks a function this program calls";
    return ft;
#endif
  }();
  return loaded;
}

// The code points of UTF-8 text; a broken sequence is U+FFFD. Variation selectors and joiners
// draw nothing here: each emoji of a joined sequence is drawn on its own.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte tell how many bytes follow: 0xC3 >> 5 is 6, so one; 0xF0 >> 3
    // is 30, so three. A stray continuation byte matches none and gives -1.
    int extra = byte < 0x80         ? 0
                : (byte >> 5) == 6  ? 1
                : (byte >> 4) == 14 ? 2
                : (byte >> 3) == 30 ? 3
                                    : -1;
    char32_t cp = extra == 0   ? byte
                  : extra == 1 ? byte & 0x1f
                  : extra == 2 ? byte & 0x0f
                               : byte & 0x07;
    // The last byte of the sequence must lie inside the text, so a sequence cut off at the end is
    // broken and nothing past the end is read.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = (next & 0xc0) == 0x80;
      // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
      cp = (cp << 6) | (next & 0x3f);
    }
    // A broken sequence advances by one byte only, so a good character right after it is still
    // found. E2 82 at the end of the text gives two U+FFFD.
    i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    if (!ok) cp = 0xfffd;
    if (cp == 0xfe0f || cp == 0xfe0e || cp == 0x200d) continue;
    out.push_back(cp);
  }
  return out;
}

struct PlacedGlyph {
  int x = 0, y = 0, width = 0, height = 0;
  bool colour = false;
  std::vector<std::uint8_t> pixels;  // grey coverage, or premultiplied BGRA
};

}  // namespace

struct FontGlyphs::State {
  const FreeType& ft;
  FT_Library library = nullptr;
  FT_Face emoji = nullptr, text = nullptr;
  // Set before the first attempt, so a font that failed to open is neither tried nor warned about
  // again.
  bool emojiTried = false, textTried = false;

  explicit State(const FreeType& f) : ft(f) {}
  // Faces go before the library: FT_Done_FreeType also frees the faces it still holds, and
  // releasing one after that would touch freed memory.
  ~State() {
    if (emoji) ft.doneFace(emoji);
    if (text) ft.doneFace(text);
    if (library) ft.done(library);
  }

  // The line of `text` in `face` at its current size: each glyph at the pen, on the
  // baseline; the line is as high as the font's ascent and descent.
  Pixmap Line(FT_Face face, const std::string& line, engine::Color tint, bool measureOnly,
              int* width) const {
    const bool colour = FT_HAS_COLOR(face);
    const FT_Int32 flags = FT_LOAD_RENDER | (colour ? FT_LOAD_COLOR : FT_LOAD_DEFAULT);
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(face->size->metrics.descender >> 6);
    std::vector<PlacedGlyph> glyphs;
    int pen = 0, right = 0;
    FT_UInt previous = 0;
    for (const char32_t cp : CodePoints(line)) {
      const FT_UInt index = ft.charIndex(face, cp);
      // Index 0 is the font's missing glyph, so no pair that includes it is kerned.
      if (previous && index && FT_HAS_KERNING(face)) {
        FT_Vector kern{};
        if (ft.kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) == 0)
          pen += static_cast<int>(kern.x >> 6);
      }
      previous = index;
      if (ft.loadGlyph(face, index, flags) != 0) continue;
      // The face has one slot, overwritten by the next load, which is why the pixels are copied
      // out below.
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      PlacedGlyph glyph;
      glyph.x = pen + slot->bitmap_left;
      // bitmap_top counts upwards from the baseline while rows count downwards: with ascent 29 and
      // top 22 the glyph starts at row 7.
      glyph.y = ascent - slot->bitmap_top;
      glyph.width = static_cast<int>(bitmap.width);
      glyph.height = static_cast<int>(bitmap.rows);
      glyph.colour = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
      const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
      // A space has no bitmap but still moves the pen below.
      if (!measureOnly && (grey || glyph.colour) && glyph.width > 0 && glyph.height > 0) {
        const int bytes = glyph.colour ? 4 : 1;
        glyph.pixels.resize(static_cast<std::size_t>(glyph.width * glyph.height * bytes));
        // Rows in the slot may be padded to `pitch` bytes; the copy drops the padding, so the
        // drawing loop can index by y * width + x.
        for (int y = 0; y < glyph.height; ++y)
          std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch,
                      glyph.width * bytes,
                      glyph.pixels.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width * bytes);
        glyphs.push_back(std::move(glyph));
      }
      pen += static_cast<int>(slot->advance.x >> 6);
      // The ink of a glyph can reach past its advance, so the line ends at whichever is further
      // right. Moving `glyph` away above took only its pixels; its numbers can still be read.
      right = std::max({right, pen, glyph.x + glyph.width});
    }
    // Stored before the early return, which is the way out when only measuring.
    if (width) *width = right;
    if (measureOnly || right <= 0 || ascent - descent <= 0) return {};
    Pixmap out(right, ascent - descent);
    for (const auto& g : glyphs)
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
          const std::size_t at = static_cast<std::size_t>(y * g.width + x);
          if (!g.colour) {
            out.Blend(g.x + x, g.y + y, tint, g.pixels[at] / 255.0f);
            continue;
          }
          // Blue, green, red and alpha, the colour already times alpha: laid as they are.
          const std::uint8_t* p = &g.pixels[at * 4];
          constexpr float k = 1 / 255.0f;
          out.Lay(g.x + x, g.y + y, {p[2] * k, p[1] * k, p[0] * k, p[3] * k});
        }
    return out;
  }
};

FontGlyphs::FontGlyphs(FontFiles files) : files_(std::move(files)) {}
FontGlyphs::~FontGlyphs() = default;

FontGlyphs::State* FontGlyphs::Open(engine::Log& log) {
  // After a failure `state_` is still empty, so this returns null without a second warning.
  if (state_ || failed_) return state_.get();
  const auto& loaded = LoadFreeType();
  if (const auto* why = std::get_if<std::string>(&loaded)) {
    failed_ = true;
    log.Warning("the font library cannot be opened (" + *why +
                "); emoji and words in pictures are drawn as magenta boxes");
    return nullptr;
  }
  // Held locally until the library has started, so `state_` is never set to an instance that
  // failed. The fonts are opened later, each on its first use.
  auto state = std::make_unique<State>(std::get<FreeType>(loaded));
  if (state->ft.init(&state->library) != 0) {
    failed_ = true;
    log.Warning(
        "the font library cannot start; emoji and words in pictures are drawn as "
        "magenta boxes");
    return nullptr;
  }
  state_ = std::move(state);
  return state_.get();
}

namespace {

// The caller owns the face; here it is stored in State, whose destructor releases it.
FT_Face OpenFace(const FreeType& ft, FT_Library library, const std::filesystem::path& file,
                 const char* what, engine::Log& log) {
  FT_Face face = nullptr;
  if (ft.newFace(library, file.c_str(), 0, &face) != 0) {
    log.Warning(std::string("the ") + what + " font " + file.string() + " cannot be opened; " +
                what + " in pictures are drawn as magenta boxes");
    return nullptr;
  }
  return face;
}

}  // namespace

Pixmap FontGlyphs::Emoji(const std::string& emoji, engine::Log& log) {
  State* s = Open(log);
  if (!s) return {};
  if (!s->emojiTried) {
    s->emojiTried = true;
    s->emoji = OpenFace(s->ft, s->library, files_.emoji, "emoji", log);
    // Fixed sizes are selected by index, not scaled. With heights 64 and 128 the distances to 109
    // are 45 and 19, so the second is taken; on a tie the earlier one stays.
    if (s->emoji && s->emoji->num_fixed_sizes > 0) {
      // The bitmap size nearest the one the window asks for.
      int best = 0;
      for (int i = 1; i < s->emoji->num_fixed_sizes; ++i)
        if (std::abs(s->emoji->available_sizes[i].height - kEmojiSize) <
            std::abs(s->emoji->available_sizes[best].height - kEmojiSize))
          best = i;
      s->ft.selectSize(s->emoji, best);
    } else if (s->emoji) {
      // A width of 0 means the same as the height.
      s->ft.setPixelSizes(s->emoji, 0, kEmojiSize);
    }
  }
  if (!s->emoji) return {};
  // The game's drawings name a few dozen emoji; past a bound the kept ones are let go.
  constexpr std::size_t kKeptEmoji = 64;
  if (const auto kept = emoji_.find(emoji); kept != emoji_.end()) return kept->second;
  // The 65th different emoji empties the whole map and starts it anew. Callers hold copies, so no
  // picture in use is lost.
  if (emoji_.size() >= kKeptEmoji) emoji_.clear();
  // The white tint matters only for grey glyphs, as colour ones bring their own. An empty result
  // is kept too.
  return emoji_.emplace(emoji, s->Line(s->emoji, emoji, engine::Color::White(), false, nullptr))
      .first->second;
}

// The size belongs to the shared face, so this must run before each Line on the text font; the
// State returned is the same one, now set to `pixels`.
FontGlyphs::State* FontGlyphs::TextAt(int pixels, engine::Log& log) {
  State* s = Open(log);
  if (!s) return nullptr;
  if (!s->textTried) {
    s->textTried = true;
    s->text = OpenFace(s->ft, s->library, files_.text, "text", log);
  }
  if (!s->text) return nullptr;
  // Zero or a negative size becomes 1, and 5000 becomes 1000.
  const auto size = static_cast<FT_UInt>(std::clamp(pixels, 1, 1000));
  return s->ft.setPixelSizes(s->text, 0, size) == 0 ? s : nullptr;
}

Pixmap FontGlyphs::Words(const std::string& text, int pixels, engine::Color color,
                         engine::Log& log) {
  State* s = TextAt(pixels, log);
  return s ? s->Line(s->text, text, color, false, nullptr) : Pixmap();
}

int FontGlyphs::WordsWidth(const std::string& text, int pixels, engine::Log& log) {
  State* s = TextAt(pixels, log);
  // -1 keeps a missing font apart from an empty line, whose width is 0.
  if (!s) return -1;
  int width = 0;
  // Measuring takes the same path as drawing, kerning included, so the width equals that of the
  // pixmap Words makes at this size.
  s->Line(s->text, text, engine::Color::White(), true, &width);
  return width;
}

}  // namespace raster
