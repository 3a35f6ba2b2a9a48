// Drawings as sprites.json describes them: every member read, layers with their boxes and the
// rule for their shapes, and every mistake named by its member (and layer).
#include "platform/engine/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using engine::Color;
using nlohmann::json;

// Compares channel by channel, alpha included, so a colour with the right hue and the wrong
// opacity still fails. The default tolerance of 0.02 is about five steps of a 0 to 255 channel
// (0.02 × 255 = 5.1), which leaves room for rounding when hex digits become floats.
bool Near(Color a, Color b, float tolerance = 0.02f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// The message is a fragment, looked for anywhere in the error's text, so a row quotes just enough
// to show which rule refused the drawing.
struct Refusal {
  const char* draw;
  const char* message;
};

// Tries every row against the same picture size. A row that goes wrong is recorded without ending
// the loop, so one run shows all the wrong rows. Each text must itself be valid JSON: a parse
// error is not a DrawingError, so it would leave the loop and end the test.
void ExpectRefused(const std::vector<Refusal>& cases, engine::Vector2 size = {}) {
  for (const auto& c : cases) {
    try {
      engine::ParseDrawing(json::parse(c.draw), size);
      ADD_FAILURE() << c.draw << " was accepted";
    } catch (const engine::DrawingError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.draw << ": " << e.what();
    }
  }
}

TEST(Drawing, TheDescriptionIsReadInFullAndEveryMistakeIsNamed) {
  // One drawing uses three ways to write a colour: a list of three numbers and six hex digits,
  // both of which come out with alpha 1, and eight hex digits, whose last pair is the alpha.
  const auto d = engine::ParseDrawing(json::parse(R"({"shape": "roundrect", "radius": 12,
      "color": [1, 0.5, 0], "outline": "#00000080", "width": 3, "emoji": "🍓", "text": "Go",
      "textColor": "#102030"})"));
  EXPECT_EQ(d.shape, engine::Drawing::Shape::RoundRect);
  EXPECT_EQ(d.radius, 12);
  EXPECT_TRUE(Near(d.color, {1, 0.5f, 0, 1}));
  EXPECT_TRUE(d.hasOutline);
  // The last pair of "#00000080" is 0x80, that is 128 of 255, or about half opaque.
  EXPECT_TRUE(Near(d.outline, {0, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(d.outlineWidth, 3);
  EXPECT_EQ(d.emoji, "🍓");
  EXPECT_EQ(d.text, "Go");
  // The hex pairs 10, 20 and 30 are 16, 32 and 48 in decimal.
  EXPECT_TRUE(Near(d.textColor, {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}));
  EXPECT_TRUE(d.drawsShape);
  EXPECT_TRUE(d.layers.empty());

  // Some rows differ from a valid drawing in a single point, to tell neighbouring rules apart.
  // "#12345" has too few digits while "#gg0000" has the right length but no hex digits. A radius
  // of 4 is a good number on the wrong shape, while -1 is a bad number on the right one.
  ExpectRefused({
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
  });
}

TEST(Drawing, LayersKeepTheirPlacesAndDrawAShapeOnlyWhenTheyNameOne) {
  // The four layers cover the ways a layer can draw: a named shape, a colour without a shape, an
  // emoji alone, and a text without a box. The picture size goes in with the text because layer
  // boxes are checked against it.
  const auto cake = engine::ParseDrawing(json::parse(R"({"layers": [
      {"box": [8, 80, 112, 40], "shape": "roundrect", "radius": 10, "color": "#f6c28b"},
      {"box": [16, 48, 96, 36], "color": "#ff9ec4", "outline": "#d9487a", "width": 3},
      {"box": [44, 8, 40, 40], "emoji": "🍓", "rotate": -15},
      {"text": "Yum"}]})"),
                                         {128, 128});
  EXPECT_FALSE(cake.drawsShape) << "a drawing with layers names no shape or colour of its own";
  ASSERT_EQ(cake.layers.size(), 4u);
  EXPECT_EQ(cake.layers[0].shape, engine::DrawingPart::Shape::RoundRect);
  EXPECT_EQ(cake.layers[0].radius, 10);
  // A box given in the file comes back unchanged; the picture's size passed to BoxIn matters for a
  // layer without one, as the last layer shows.
  EXPECT_EQ(cake.layers[0].BoxIn(128, 128), (engine::Rect{8, 80, 112, 40}));
  EXPECT_TRUE(cake.layers[1].drawsShape) << "named by its colour";
  // A layer that gives a colour and no shape falls back to a rectangle, which is what its outline
  // then goes round.
  EXPECT_EQ(cake.layers[1].shape, engine::DrawingPart::Shape::Rect);
  EXPECT_TRUE(cake.layers[1].hasOutline);
  EXPECT_FALSE(cake.layers[2].drawsShape) << "an emoji alone draws just the emoji";
  EXPECT_EQ(cake.layers[2].emoji, "🍓");
  EXPECT_EQ(cake.layers[2].rotate, -15);
  EXPECT_EQ(cake.layers[3].BoxIn(128, 128), (engine::Rect{0, 0, 128, 128})) << "default box";

  // The counterpart of the cake: a drawing may have layers and a shape of its own, provided it
  // names that shape. The layer's colour does not pass to the drawing.
  const auto plate = engine::ParseDrawing(json::parse(
      R"({"shape": "circle", "layers": [{"box": [0, 0, 10, 10], "color": "#ffffff"}]})"));
  EXPECT_TRUE(plate.drawsShape);
  EXPECT_EQ(plate.color, Color::White()) << "a named shape keeps the default colour";

  // The 128 × 128 size decides the rows about place: a box starting at x = 200 is past the right
  // edge, and one at x = -30 with width 20 ends at -10, left of the picture. A mistake inside a
  // layer is reported with the layer's index, counted from 0, so the bad second layer is "layer
  // 1". "#000" fails as a colour, since three digits are not accepted, while "#000000" is a good
  // colour and so reaches the rule about outlines.
  ExpectRefused(
      {
          {R"({"layers": {"emoji": "🍓"}})", "\"layers\" is a list of 1 to 64 layers"},
          {R"({"layers": []})", "\"layers\" is a list of 1 to 64 layers"},
          {R"({"layers": ["🍓"]})", "layer 0: a layer is an object"},
          {R"({"layers": [{"emoji": "🍓"}, {"colr": "#ffffff"}]})",
           "layer 1: unknown member \"colr\" of a layer"},
          {R"({"layers": [{"shape": "star"}]})", "layer 0: \"shape\" is one of"},
          {R"({"layers": [{"emoji": "🍓", "layers": [{"emoji": "🍒"}]}]})",
           "layer 0: layers do not nest"},
          {R"({"layers": [{"box": [0, 0, 10], "emoji": "🍓"}]})",
           "layer 0: \"box\" is [x, y, width, height]"},
          {R"({"layers": [{"box": [0, 0, 0, 10], "emoji": "🍓"}]})",
           "layer 0: \"box\": width and height are above 0"},
          {R"({"layers": [{"box": [0, 0, 5000, 10], "emoji": "🍓"}]})", "at most 4096 pixels"},
          {R"({"layers": [{"box": [200, 0, 10, 10], "emoji": "🍓"}]})",
           "layer 0: \"box\" lies wholly outside the 128 × 128 picture"},
          {R"({"layers": [{"box": [-30, 0, 20, 10], "emoji": "🍓"}]})", "wholly outside"},
          {R"({"layers": [{"emoji": "🍓", "rotate": 400}]})", "layer 0: \"rotate\" is a number"},
          {R"({"layers": [{"emoji": "🍓", "rotate": "left"}]})", "\"rotate\" is a number"},
          {R"({"layers": [{"box": [0, 0, 10, 10]}]})", "layer 0: draws nothing"},
          {R"({"layers": [{"shape": "circle", "clip": [0, 0, 0, 10]}]})",
           "layer 0: \"clip\": width and height are above 0"},
          {R"({"layers": [{"shape": "circle", "clip": "top"}]})", "\"clip\" is [x, y, width, height]"},
          {R"({"layers": [{"emoji": "🍓", "outline": "#000"}]})", "\"outline\" is a colour"},
          {R"({"layers": [{"emoji": "🍓", "outline": "#000000"}]})",
           "layer 0: an \"outline\" goes round a shape"},
          {R"({"outline": "#000000", "layers": [{"emoji": "🍓"}]})",
           "an \"outline\" goes round a shape"},
          {R"({"layers": [{"color": "#ffffff", "radius": 3}]})",
           "layer 0: \"radius\" belongs to a \"roundrect\""},
          {R"({"box": [0, 0, 10, 10]})", "unknown member \"box\" of \"draw\""},
      },
      {128, 128});

  // Turned, a box may reach into the picture that it misses unturned.
  EXPECT_NO_THROW(engine::ParseDrawing(
      json::parse(R"({"layers": [{"box": [-30, 0, 20, 100], "emoji": "🍓", "rotate": 90}]})"),
      {128, 128}));
}

TEST(Drawing, APictureIsAFileOrADrawingNotBoth) {
  EXPECT_EQ(engine::ParsePicture(json::parse(R"({"file": "pictures/cake.png"})")).file,
            "pictures/cake.png");
  // An empty "draw" object is enough to make a drawing, since its members have defaults.
  EXPECT_FALSE(engine::ParsePicture(json::parse(R"({"size": [4, 4], "draw": {}})")).isFile());
  // Having both sources and having neither are separate mistakes with separate messages. The last
  // row shows that a mistake inside "draw" comes out of ParsePicture as the same DrawingError.
  for (const auto& [sprite, message] : std::vector<std::pair<const char*, const char*>>{
           {R"({"file": "a.png", "draw": {}})", "not both"},
           {R"({"size": [4, 4]})", "no picture"},
           {R"({"file": 3})", "\"file\" is the path of a picture file"},
           {R"({"draw": {"shape": "hexagon"}})", "\"shape\" is one of"}}) {
    // The try block is inside the loop, so an exception from one sprite does not keep the later
    // ones from being tried.
    try {
      engine::ParsePicture(json::parse(sprite));
      ADD_FAILURE() << sprite;
    } catch (const engine::DrawingError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
