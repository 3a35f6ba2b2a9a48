// Sprite pictures on the CPU: the drawing description and what it refuses, the shapes with
// their outlines, emoji and words from the fonts, and the magenta box for whatever is missing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/engine/resources.h"
#include "platform/window/pictures.h"
#include "platform/window/pixmap.h"

namespace {

using engine::Color;
using nlohmann::json;
using window::Pixmap;

bool Near(Color a, Color b, float tolerance = 0.02f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string Show(Color c) {
  std::string out = "(";  // appended piece by piece: a literal in front trips a false warning
  out += std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
  return out;
}

constexpr Color kMagenta{1, 0, 1, 1};

engine::Sprite SpriteOf(const std::string& name, json picture, float w = 128, float h = 128) {
  engine::Sprite s;
  s.name = name;
  s.sizePixels = {w, h};
  picture["size"] = {w, h};
  s.picture = std::move(picture);
  return s;
}

// Distinct colours inside a box of the pixmap (opaque enough to see).
std::size_t ColoursIn(const Pixmap& p, int x0, int y0, int x1, int y1) {
  std::set<std::tuple<int, int, int>> seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Color c = p.ColorAt(x, y);
      if (c.a > 0.5f) seen.insert({int(c.r * 16), int(c.g * 16), int(c.b * 16)});
    }
  return seen.size();
}

TEST(Drawing, TheDescriptionIsReadInFullAndEveryMistakeIsNamed) {
  const auto d = window::ParseDrawing(json::parse(R"({"shape": "roundrect", "radius": 12,
      "color": [1, 0.5, 0], "outline": "#00000080", "width": 3, "emoji": "🍓", "text": "Go",
      "textColor": "#102030"})"));
  EXPECT_EQ(d.shape, window::Drawing::Shape::RoundRect);
  EXPECT_EQ(d.radius, 12);
  EXPECT_TRUE(Near(d.color, {1, 0.5f, 0, 1}));
  EXPECT_TRUE(d.hasOutline);
  EXPECT_TRUE(Near(d.outline, {0, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(d.outlineWidth, 3);
  EXPECT_EQ(d.emoji, "🍓");
  EXPECT_EQ(d.text, "Go");
  EXPECT_TRUE(Near(d.textColor, {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}));

  struct Case {
    const char* draw;
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"("rect")", "\"draw\" is an object"},
      {R"({"shape": "star"})", "\"shape\" is one of"},
      {R"({"color": "#12345"})", "\"color\" is a colour"},
      {R"({"color": "#gg0000"})", "\"color\" is a colour"},
      {R"({"color": [1, 2, 0]})", "numbers from 0 to 1"},
      {R"({"shape": "rect", "radius": 4})", "\"radius\" belongs to a \"roundrect\""},
      {R"({"shape": "roundrect", "radius": -1})", "\"radius\" must be 0 or more"},
      {R"({"outline": "#000000", "width": 0})", "\"width\" must be above 0"},
      {R"({"width": 2})", "\"width\" is the width of an \"outline\""},
      {R"({"emoji": ""})", "\"emoji\" is a text"},
      {R"({"textColor": "#ffffff"})", "\"textColor\" is the colour of a \"text\""},
      {R"({"colour": "#ffffff"})", "unknown member \"colour\""},
  };
  for (const auto& c : cases) {
    try {
      window::ParseDrawing(json::parse(c.draw));
      ADD_FAILURE() << c.draw << " was accepted";
    } catch (const window::PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.draw << ": " << e.what();
    }
  }
}

TEST(Drawing, ShapesFillTheirAreaWithSmoothEdgesAndOutlinesInside) {
  const Color fill{0.2f, 0.6f, 1, 1}, line{0.8f, 0.1f, 0.3f, 1};
  window::Drawing d;
  d.color = fill;

  const Pixmap rect = window::DrawShape(d, 40, 20);
  EXPECT_TRUE(Near(rect.ColorAt(0, 0), fill));
  EXPECT_TRUE(Near(rect.ColorAt(39, 19), fill));

  d.shape = window::Drawing::Shape::Circle;
  const Pixmap circle = window::DrawShape(d, 60, 40);  // radius 20, centred
  EXPECT_TRUE(Near(circle.ColorAt(30, 20), fill));
  EXPECT_EQ(circle.ColorAt(5, 20).a, 0) << "left of the circle";
  EXPECT_GT(circle.ColorAt(30, 0).a, 0.95f) << "the circle touches the top";
  EXPECT_EQ(circle.ColorAt(1, 1).a, 0);
  // The edge is smoothed: pixels on the rim are partly covered.
  int partial = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const float a = circle.ColorAt(x, y).a;
      partial += a > 0.05f && a < 0.95f;
    }
  EXPECT_GT(partial, 40);

  d.shape = window::Drawing::Shape::Ellipse;
  const Pixmap ellipse = window::DrawShape(d, 80, 40);
  EXPECT_TRUE(Near(ellipse.ColorAt(40, 1), fill)) << Show(ellipse.ColorAt(40, 1));
  EXPECT_TRUE(Near(ellipse.ColorAt(1, 20), fill)) << Show(ellipse.ColorAt(1, 20));
  EXPECT_EQ(ellipse.ColorAt(4, 4).a, 0);

  d.shape = window::Drawing::Shape::RoundRect;
  d.radius = 10;
  d.hasOutline = true;
  d.outline = line;
  d.outlineWidth = 4;
  const Pixmap round = window::DrawShape(d, 60, 40);
  EXPECT_EQ(round.ColorAt(0, 0).a, 0) << "a rounded corner is cut";
  EXPECT_TRUE(Near(round.ColorAt(30, 1), line)) << Show(round.ColorAt(30, 1));
  EXPECT_TRUE(Near(round.ColorAt(1, 20), line)) << Show(round.ColorAt(1, 20));
  EXPECT_TRUE(Near(round.ColorAt(30, 20), fill)) << Show(round.ColorAt(30, 20));
}

TEST(Pictures, EmojiAndWordsAreDrawnFromTheFonts) {
  engine::Log log;
  window::Fonts fonts(window::FontFiles{});
  window::PictureMaker maker(fonts, "/nonexistent-assets");

  const auto cake =
      SpriteOf("Cake", {{"draw", {{"shape", "circle"}, {"color", "#ffffff"}, {"emoji", "🎂"}}}});
  const Pixmap picture = maker.Make(cake, log);
  ASSERT_EQ(picture.width(), 128);
  // A colour emoji brings many colours that a white circle has not.
  EXPECT_GT(ColoursIn(picture, 32, 32, 96, 96), 20u);
  EXPECT_FALSE(Near(picture.ColorAt(64, 64), kMagenta));

  const auto word = SpriteOf(
      "Play",
      {{"draw",
        {{"shape", "rect"}, {"color", "#000000"}, {"text", "PLAY"}, {"textColor", "#ffffff"}}}},
      200, 80);
  const Pixmap button = maker.Make(word, log);
  int white = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) white += button.ColorAt(x, y).r > 0.9f;
  EXPECT_GT(white, 300) << "the word's letters are white on black";
  EXPECT_LT(white, 200 * 80 / 2);
  EXPECT_TRUE(Near(button.ColorAt(2, 2), {0, 0, 0, 1})) << "the word stays inside its box";
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST(Pictures, WhatIsMissingIsOneWarningAndAMagentaBox) {
  engine::Log log;
  window::FontFiles files;
  files.emoji = "/nonexistent/emoji.ttf";
  window::Fonts fonts(files);
  window::PictureMaker maker(fonts, DOVRENNA_TEST_FIXTURES "/window");

  // The emoji font is missing: the shape is drawn, the emoji's place is magenta, and the
  // font is reported once however many pictures need it.
  for (const char* name : {"Cake", "Pie"}) {
    const Pixmap p =
        maker.Make(SpriteOf(name, {{"draw", {{"color", "#ffffff"}, {"emoji", "🥧"}}}}), log);
    EXPECT_TRUE(Near(p.ColorAt(64, 64), kMagenta)) << Show(p.ColorAt(64, 64));
    EXPECT_TRUE(Near(p.ColorAt(2, 2), {1, 1, 1, 1}));
  }
  EXPECT_EQ(log.Count("/nonexistent/emoji.ttf"), 1u);

  struct Case {
    json picture;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {{{"file", "pictures/none.png"}}, "pictures/none.png cannot be read"},
      {{{"file", "pictures/halves.png"}, {"draw", {{"shape", "rect"}}}}, "not both"},
      {json::object(), "no picture"},
      {{{"draw", {{"shape", "hexagon"}}}}, "\"shape\" is one of"},
  };
  for (const auto& c : cases) {
    log.Clear();
    const Pixmap p = maker.Make(SpriteOf("Odd", c.picture, 50, 30), log);
    EXPECT_EQ(p.width(), 50);
    EXPECT_EQ(p.height(), 30);
    EXPECT_TRUE(Near(p.ColorAt(25, 15), kMagenta)) << c.warning;
    ASSERT_EQ(log.Lines().size(), 1u) << c.warning;
    EXPECT_NE(log.Lines()[0].text.find("sprite \"Odd\""), std::string::npos);
    EXPECT_NE(log.Lines()[0].text.find(c.warning), std::string::npos) << log.Lines()[0].text;
  }

  // A picture file is decoded at its own size.
  log.Clear();
  const Pixmap halves = maker.Make(SpriteOf("Halves", {{"file", "pictures/halves.png"}}), log);
  EXPECT_EQ(halves.width(), 40);
  EXPECT_TRUE(Near(halves.ColorAt(5, 10), {1, 208 / 255.0f, 0, 1}));
  EXPECT_TRUE(Near(halves.ColorAt(35, 10), {128 / 255.0f, 0, 192 / 255.0f, 1}));
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
