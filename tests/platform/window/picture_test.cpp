// Sprite pictures on the CPU: the shapes with their outlines, layers in their boxes, emoji and
// words from the fonts, and the magenta box for whatever is missing or refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/resources.h"
#include "platform/raster/pixmap.h"
#include "platform/window/pictures.h"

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

TEST(Drawing, ShapesFillTheirAreaWithSmoothEdgesAndOutlinesInside) {
  const Color fill{0.2f, 0.6f, 1, 1}, line{0.8f, 0.1f, 0.3f, 1};
  engine::Drawing d;
  d.color = fill;

  const Pixmap rect = window::DrawShape(d, 40, 20);
  EXPECT_TRUE(Near(rect.ColorAt(0, 0), fill));
  EXPECT_TRUE(Near(rect.ColorAt(39, 19), fill));

  d.shape = engine::Drawing::Shape::Circle;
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

  d.shape = engine::Drawing::Shape::Ellipse;
  const Pixmap ellipse = window::DrawShape(d, 80, 40);
  EXPECT_TRUE(Near(ellipse.ColorAt(40, 1), fill)) << Show(ellipse.ColorAt(40, 1));
  EXPECT_TRUE(Near(ellipse.ColorAt(1, 20), fill)) << Show(ellipse.ColorAt(1, 20));
  EXPECT_EQ(ellipse.ColorAt(4, 4).a, 0);

  d.shape = engine::Drawing::Shape::RoundRect;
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
      {json::parse(R"({"draw": {"layers": [{"emoji": "🍓", "colr": "#ffffff"}]}})"),
       "layer 0: unknown member \"colr\""},
      {{{"file", "../window/pictures/halves.png"}}, "leaves the asset folder"},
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

  // What the loader refused and reported is drawn as the box without another word.
  log.Clear();
  auto refused = SpriteOf("Refused", {{"draw", {{"shape", "hexagon"}}}}, 50, 30);
  refused.problem = "\"shape\" is one of ...";
  EXPECT_TRUE(Near(maker.Make(refused, log).ColorAt(25, 15), kMagenta));
  EXPECT_TRUE(log.Lines().empty());

  // A picture file is decoded at its own size.
  log.Clear();
  const Pixmap halves = maker.Make(SpriteOf("Halves", {{"file", "pictures/halves.png"}}), log);
  EXPECT_EQ(halves.width(), 40);
  EXPECT_TRUE(Near(halves.ColorAt(5, 10), {1, 208 / 255.0f, 0, 1}));
  EXPECT_TRUE(Near(halves.ColorAt(35, 10), {128 / 255.0f, 0, 192 / 255.0f, 1}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST(Pictures, LayersAreDrawnInOrderInTheirBoxes) {
  engine::Log log;
  window::Fonts fonts(window::FontFiles{});
  window::PictureMaker maker(fonts, "/nonexistent-assets");
  const Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};

  const auto layered = SpriteOf("Layered", json::parse(R"({"draw": {"color": "#ffffff", "layers": [
      {"box": [0, 50, 100, 50], "color": "#ff0000"},
      {"box": [100, 0, 100, 100], "shape": "circle", "color": "#0000ff"},
      {"box": [20, 10, 40, 20], "color": "#00ff00", "rotate": 90},
      {"box": [0, 50, 50, 50], "emoji": "🍓"}]}})"),
                                200, 100);
  const Pixmap p = maker.Make(layered, log);
  ASSERT_EQ(p.width(), 200);
  EXPECT_TRUE(Near(p.ColorAt(80, 90), red)) << Show(p.ColorAt(80, 90));
  EXPECT_TRUE(Near(p.ColorAt(80, 40), white)) << "above the red layer";
  EXPECT_TRUE(Near(p.ColorAt(150, 50), blue)) << Show(p.ColorAt(150, 50));
  EXPECT_TRUE(Near(p.ColorAt(102, 2), white)) << "outside the circle, the base shows";
  // The green box turned a quarter about its centre (40, 20): 20 wide and 40 high.
  EXPECT_TRUE(Near(p.ColorAt(40, 36), green)) << Show(p.ColorAt(40, 36));
  EXPECT_TRUE(Near(p.ColorAt(24, 20), white)) << Show(p.ColorAt(24, 20));
  // A layer with only an emoji draws just the emoji, over what is below it.
  EXPECT_TRUE(Near(p.ColorAt(2, 52), red)) << Show(p.ColorAt(2, 52));
  EXPECT_GT(ColoursIn(p, 10, 60, 40, 90), 10u);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;

  // Without a shape or colour of its own, a layered drawing is clear round its layers.
  const auto dot = SpriteOf(
      "Dot", json::parse(R"({"draw": {"layers": [{"box": [25, 25, 50, 50], "shape": "circle",
                                                   "color": "#ff0000"}]}})"),
      100, 100);
  const Pixmap d = maker.Make(dot, log);
  EXPECT_EQ(d.ColorAt(2, 2).a, 0);
  EXPECT_EQ(d.ColorAt(27, 27).a, 0) << "inside the box, outside the circle";
  EXPECT_TRUE(Near(d.ColorAt(50, 50), red));
}

}  // namespace
