// Pictures made without a window: FreeType glyphs opened at run time, drawings composed with
// them, shapes and scaled drawing, and PNG files of pixmaps.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/pixels.h"
#include "platform/engine/resources.h"
#include "platform/raster/font_glyphs.h"
#include "platform/raster/picture.h"
#include "platform/raster/png.h"

namespace {

// Pixels that are clearly magenta: where a glyph could not be drawn.
int Magenta(const raster::Pixmap& p) {
  int count = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const auto c = p.ColorAt(x, y);
      if (c.a > 0.9f && c.r > 0.9f && c.g < 0.1f && c.b > 0.9f) ++count;
    }
  return count;
}

// Pixels neither grey nor clear: colour.
int Coloured(const raster::Pixmap& p) {
  int count = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const auto c = p.ColorAt(x, y);
      if (c.a > 0.5f && (std::abs(c.r - c.g) > 0.2f || std::abs(c.g - c.b) > 0.2f)) ++count;
    }
  return count;
}

engine::Sprite DrawnSprite(const char* draw, float w, float h) {
  engine::Sprite sprite;
  sprite.name = "Test";
  sprite.sizePixels = {w, h};
  sprite.picture = nlohmann::json{{"draw", nlohmann::json::parse(draw)}};
  return sprite;
}

TEST(FontGlyphs, EmojiComeInColourAndWordsInTheirTint) {
  engine::Log log;
  raster::FontGlyphs glyphs;
  EXPECT_FALSE(glyphs.loaded());  // nothing is opened before the first glyph
  const auto strawberry = glyphs.Emoji("🍓", log);
  ASSERT_GT(strawberry.width(), 100) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  EXPECT_GT(strawberry.height(), 100);
  EXPECT_GT(Coloured(strawberry), strawberry.width() * strawberry.height() / 10);
  EXPECT_TRUE(glyphs.loaded());

  const auto words = glyphs.Words("Play", 40, {0, 0, 1, 1}, log);
  ASSERT_GT(words.width(), 40);
  EXPECT_EQ(words.width(), glyphs.WordsWidth("Play", 40, log));
  // The ink of the word is the tint, blue.
  int blue = 0;
  for (int y = 0; y < words.height(); ++y)
    for (int x = 0; x < words.width(); ++x) {
      const auto c = words.ColorAt(x, y);
      if (c.a > 0.9f) {
        EXPECT_LT(c.r + c.g, 0.05f);
        ++blue;
      }
    }
  EXPECT_GT(blue, 50);
  // Wider words at a larger size.
  EXPECT_GT(glyphs.WordsWidth("Play", 80, log), glyphs.WordsWidth("Play", 40, log));
  EXPECT_TRUE(log.Lines().empty());
}

// A missing font file is one warning, and what it should draw is a magenta box in the
// picture; the rest of the drawing is drawn.
TEST(FontGlyphs, AMissingFontIsOneWarningAndAMagentaBox) {
  struct Case {
    const char* what;
    raster::FontFiles files;
    const char* draw;
    const char* said;
  };
  const std::vector<Case> cases{
      {"emoji",
       {.emoji = "/nonexistent/emoji.ttf"},
       R"({"color": "#ffffff", "emoji": "🍓"})",
       "the emoji font /nonexistent/emoji.ttf cannot be opened"},
      {"words",
       {.text = "/nonexistent/type.ttf"},
       R"({"color": "#ffffff", "text": "Play"})",
       "the text font /nonexistent/type.ttf cannot be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Log log;
    raster::FontGlyphs glyphs(c.files);
    const auto sprite = DrawnSprite(c.draw, 120, 120);
    const auto picture = raster::MakeSpritePicture(sprite, "/nonexistent-assets", glyphs, log);
    const auto again = raster::MakeSpritePicture(sprite, "/nonexistent-assets", glyphs, log);
    EXPECT_EQ(log.Count(c.said), 1u);
    EXPECT_GT(Magenta(picture), 500);
    EXPECT_TRUE(picture.ColorAt(2, 2).a > 0.99f && picture.ColorAt(2, 2).g > 0.99f);  // white
  }
}

// Opaque pixmaps are written without alpha, others with it; either comes back as it was.
TEST(Png, APixmapComesBackFromItsFileAsItWas) {
  struct Case {
    const char* what;
    bool clearPixel;
    char colourType;  // the header's: 2 RGB, 6 RGBA
  };
  for (const Case& c : {Case{"opaque", false, 2}, Case{"see-through", true, 6}}) {
    SCOPED_TRACE(c.what);
    raster::Pixmap p(7, 3);
    p.Fill({1, 0.5f, 0, 1});
    p.Blend(1, 1, {0, 0, 1, 1}, 0.5f);
    p.Blend(3, 0, {0.2f, 0.9f, 0.4f, 1}, 1);
    if (c.clearPixel) p.at(6, 2) = {};
    const std::string file = raster::EncodePng(p);
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[25], c.colourType);
    std::string why;
    const auto back = engine::DecodePicture(file, &why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->width, 7);
    ASSERT_EQ(back->height, 3);
    EXPECT_EQ(p.ToRgba8(), back->rgba);
  }
  EXPECT_TRUE(raster::EncodePng(raster::Pixmap()).empty());
}

// What the encoder's matches are made for (runs of one colour, rows like the one above) and
// what they are not (noise), side by side, in pictures of many sizes: a row too long to reach
// the one above, a picture one pixel wide, odd widths. Each comes back exactly.
TEST(Png, FlatRunsRepeatedRowsAndNoiseAllComeBack) {
  std::uint32_t seed = 12345;
  const auto noise = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 24) / 255.0f;
  };
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{97, 61}, Size{1, 40}, Size{40, 1}, Size{11000, 3}, Size{333, 7}}) {
    for (const bool seeThrough : {false, true}) {
      SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) +
                   (seeThrough ? " see-through" : " opaque"));
      raster::Pixmap p(size.w, size.h);
      p.Fill({0.9f, 0.8f, 0.7f, 1});
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x) {
          if (y % 5 == 1 && x > size.w / 3) p.at(x, y) = p.at(x, y - 1);  // as the row above
          if (x % 7 < 3 && y % 3 == 0)
            p.Blend(x, y, {noise(), noise(), noise(), 1}, 1);  // noise
          if (seeThrough && (x + y) % 11 == 0) p.Blend(x, y, {0.1f, 0.2f, 0.3f, 0.5f}, 1);
        }
      if (seeThrough) p.at(0, 0) = {};
      // Nearly opaque: still 255 as a byte, so the picture stays without alpha.
      p.at(size.w / 2, size.h / 2) = {0.4f * 0.999f, 0.6f * 0.999f, 0.2f * 0.999f, 0.999f};
      const std::string file = raster::EncodePng(p);
      // The deflated rows (the one data chunk, after the header's) are the rows themselves.
      const std::vector<std::uint8_t> rgba = p.ToRgba8();
      std::vector<std::uint8_t> rows;
      const std::size_t channels = seeThrough ? 4 : 3;
      for (std::size_t at = 0; at < rgba.size(); at += 4) {
        if (at % (static_cast<std::size_t>(size.w) * 4) == 0) rows.push_back(0);
        rows.insert(rows.end(), rgba.begin() + static_cast<long>(at),
                    rgba.begin() + static_cast<long>(at + channels));
      }
      ASSERT_GT(file.size(), 41u);
      EXPECT_EQ(file[25], seeThrough ? 6 : 2) << "RGBA or RGB";
      ASSERT_EQ(file.substr(37, 4), "IDAT");
      const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(file[i]); };
      const uLong packed = byte(33) << 24 | byte(34) << 16 | byte(35) << 8 | byte(36);
      std::vector<std::uint8_t> inflated(rows.size() + 1);
      uLongf length = inflated.size();
      ASSERT_EQ(uncompress(inflated.data(), &length,
                           reinterpret_cast<const Bytef*>(file.data() + 41), packed),
                Z_OK);
      inflated.resize(length);
      EXPECT_EQ(inflated, rows);
      // And a decoder reads the file back as it was (the game's takes 4096 a side at most).
      if (size.w > engine::kMaxPictureSide) continue;
      std::string why;
      const auto back = engine::DecodePicture(file, &why);
      ASSERT_TRUE(back) << why;
      ASSERT_EQ(back->width, size.w);
      ASSERT_EQ(back->height, size.h);
      EXPECT_EQ(rgba, back->rgba);
    }
  }
}

// Each shape with an outline: fill in the middle, outline at the edge, clear outside, and
// every row the same seen from either end (the inside of a row is filled as one run).
TEST(DrawShape, FillOutlineAndEdgesAreTheSameOnBothSides) {
  using Shape = engine::DrawingPart::Shape;
  struct Case {
    const char* what;
    Shape shape;
    int width, height;
    bool outsideCorner;  // whether the corner pixel lies outside the shape
  };
  const std::vector<Case> cases{{"rect", Shape::Rect, 41, 30, false},
                                {"round rect", Shape::RoundRect, 60, 38, true},
                                {"circle", Shape::Circle, 45, 45, true},
                                {"ellipse", Shape::Ellipse, 64, 30, true}};
  const engine::Color fill{0.9f, 0.3f, 0.2f, 1}, line{0.1f, 0.2f, 0.8f, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::DrawingPart part;
    part.shape = c.shape;
    part.color = fill;
    part.hasOutline = true;
    part.outline = line;
    part.outlineWidth = 4;
    const auto p = raster::DrawShape(part, c.width, c.height);
    const auto near = [](engine::Color a, engine::Color b) {
      return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f &&
             std::abs(a.b - b.b) < 1e-4f && std::abs(a.a - b.a) < 1e-4f;
    };
    EXPECT_TRUE(near(p.ColorAt(c.width / 2, c.height / 2), fill));
    EXPECT_TRUE(near(p.ColorAt(c.width / 2, 1), line));  // inside the top edge's band
    EXPECT_TRUE(near(p.ColorAt(1, c.height / 2), line));
    if (c.outsideCorner) {
      EXPECT_EQ(p.at(0, 0).a, 0);
    }
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const auto& a = p.at(x, y);
        const auto& b = p.at(c.width - 1 - x, y);
        ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << x << ", " << y;
      }
  }
}

// A clipped layer shows only inside its clip, at any size the drawing is made at: a circle cut
// below its middle is a bowl's batter, the same circle cut above it a cap.
TEST(DrawShape, AClippedLayerShowsOnlyInsideItsClip) {
  const auto drawing = engine::ParseDrawing(nlohmann::json::parse(R"({"layers": [
    {"shape": "circle", "color": "#ff0000", "clip": [0, 50, 100, 50]},
    {"shape": "circle", "color": "#0000ff", "box": [20, 0, 60, 60], "clip": [0, 0, 100, 30]}]})"),
                                            {100, 100});
  engine::Log log;
  raster::FontGlyphs glyphs;
  for (const int side : {100, 250}) {
    SCOPED_TRACE(side);
    raster::Pixmap p(side, side);
    const auto s = static_cast<float>(side);
    raster::DrawDrawing(p, drawing, 100, 100, {0, 0, s, s}, glyphs, log);
    const auto at = [&](float x, float y) {
      return p.ColorAt(static_cast<int>(x * s), static_cast<int>(y * s));
    };
    EXPECT_GT(at(0.5f, 0.75f).r, 0.99f);  // the lower half of the red circle
    EXPECT_EQ(at(0.5f, 0.45f).a, 0);      // its upper half is cut off
    EXPECT_GT(at(0.5f, 0.15f).b, 0.99f);  // the blue cap
    EXPECT_EQ(at(0.5f, 0.40f).a, 0);      // the rest of the blue circle is cut off
  }
}

// Drawn unscaled on whole pixels, each source pixel is laid over the one beneath it; half a
// pixel off, the same picture is spread over its neighbours.
TEST(DrawScaled, UnscaledOnWholePixelsLaysEachPixelOver) {
  raster::Pixmap src(3, 2);
  src.at(0, 0) = {0.5f, 0, 0, 0.5f};  // red, half see-through
  src.at(1, 0) = {0, 1, 0, 1};        // green, opaque
  src.at(2, 1) = {0, 0, 0.25f, 0.25f};
  raster::Pixmap dst(6, 4);
  dst.Fill({1, 1, 1, 1});
  const raster::Pixmap before = dst;
  dst.DrawScaled(src, 2, 1, 3, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      const bool under = x >= 2 && x < 5 && y >= 1 && y < 3;
      const raster::Premultiplied s = under ? src.at(x - 2, y - 1) : raster::Premultiplied{};
      const auto& d = before.at(x, y);
      const float keep = 1 - s.a;
      EXPECT_FLOAT_EQ(dst.at(x, y).r, s.r + d.r * keep);
      EXPECT_FLOAT_EQ(dst.at(x, y).g, s.g + d.g * keep);
      EXPECT_FLOAT_EQ(dst.at(x, y).b, s.b + d.b * keep);
      EXPECT_FLOAT_EQ(dst.at(x, y).a, s.a + d.a * keep);
    }
  raster::Pixmap shifted(6, 4);
  shifted.Fill({1, 1, 1, 1});
  shifted.DrawScaled(src, 2.5f, 1, 3, 2);
  // Where the half-red and the green pixel met, the pixel now shows both, mixed.
  const float left = dst.ColorAt(2, 1).g, right = dst.ColorAt(3, 1).g;
  ASSERT_LT(left + 0.2f, right);
  EXPECT_GT(shifted.ColorAt(3, 1).g, left + 0.05f);
  EXPECT_LT(shifted.ColorAt(3, 1).g, right - 0.05f);
  EXPECT_EQ(shifted.ColorAt(0, 0).r, 1);
}

// A drawing laid straight into a box of a larger picture looks as its own picture scaled
// there does (edges aside), and keeps to its box as that picture would: a layer that reaches
// past the sprite's edge is cut there.
TEST(DrawSprite, ADrawingDrawnAtItsSizeInAPictureMatchesItsPictureScaledThere) {
  const auto sprite = DrawnSprite(
      R"({"shape": "roundrect", "radius": 12, "color": "#8b5a3c", "outline": "#613f2a",
          "width": 6, "layers": [{"box": [6, 40, 88, 10], "color": "#bfa494"},
                                 {"box": [60, 50, 60, 60], "shape": "circle", "color": "#ffb3cf"}]})",
      100, 80);
  engine::Log log;
  raster::FontGlyphs glyphs;
  const engine::Rect box{20.4f, 10.6f, 120, 96};  // 1.2 times the sprite, off whole pixels
  raster::Pixmap direct(160, 120), scaled(160, 120);
  for (auto* p : {&direct, &scaled}) p->Fill({1, 1, 1, 1});
  raster::DrawSprite(direct, sprite, box, {}, glyphs, log);
  scaled.DrawScaled(raster::MakeSpritePicture(sprite, {}, glyphs, log), box.x, box.y, box.width,
                    box.height);
  // The box's own edge pixels are covered in part by the scaled picture and wholly or not at
  // all by the drawing (which keeps to whole pixels there); they are left out.
  int differing = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      if (x == 20 || x == 140 || y == 10 || y == 106) continue;
      const auto a = direct.ColorAt(x, y), b = scaled.ColorAt(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.15f) ++differing;
    }
  // The drawing's edges are sharper than a scaled picture's: pixels along the corners and
  // the circle (some 300 of them) may differ, a wrong place, size or cut would differ in
  // thousands.
  EXPECT_LT(differing, 300);
  // Inside the band, inside the circle where it overlaps the sprite, and where the circle
  // would reach past the sprite's right edge (x 120 of 100, shown at 164): still white.
  const auto near = [](engine::Color c, float r, float g, float b) {
    return std::abs(c.r - r) < 0.02f && std::abs(c.g - g) < 0.02f && std::abs(c.b - b) < 0.02f;
  };
  EXPECT_TRUE(near(direct.ColorAt(40, 65), 0xbf / 255.0f, 0xa4 / 255.0f, 0x94 / 255.0f));
  EXPECT_TRUE(near(direct.ColorAt(118, 90), 1, 0xb3 / 255.0f, 0xcf / 255.0f));
  EXPECT_TRUE(near(direct.ColorAt(145, 90), 1, 1, 1)) << "past the sprite's box";
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
