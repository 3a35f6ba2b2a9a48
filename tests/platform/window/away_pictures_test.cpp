// Pictures made away from the window (the cake album's, with FreeType) against the window's
// own (its font library): the same drawing gives the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/raster/font_glyphs.h"
#include "platform/raster/picture.h"
#include "platform/window/pictures.h"

namespace {

// Mean difference of the colour channels, premultiplied, 0..1.
double MeanDifference(const raster::Pixmap& a, const raster::Pixmap& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const auto& p = a.at(x, y);
      const auto& q = b.at(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
    }
  return sum / (4.0 * a.width() * a.height());
}

TEST(AwayPictures, TheShippedCakePartsLookAsTheWindowDrawsThem) {
  const engine::Resources assets(DOVRENNA_SOURCE_ASSETS);
  engine::Log log;
  window::Fonts fonts(window::FontFiles{});
  window::PictureMaker inWindow(fonts, assets.root());
  raster::FontGlyphs glyphs;
  // A decoration of emoji, a box with its ribbon's emoji, a gift, and a button with a word.
  for (const char* name : {"Scene6Deco0_0", "Scene7Box4_0", "Scene7Gift3", "PlayButton"}) {
    SCOPED_TRACE(name);
    const auto* sprite = assets.FindSprite(name);
    ASSERT_NE(sprite, nullptr);
    const auto window = inWindow.Make(*sprite, log);
    const auto away = raster::MakeSpritePicture(*sprite, assets.root(), glyphs, log);
    ASSERT_EQ(window.width(), away.width());
    ASSERT_EQ(window.height(), away.height());
    const double difference = MeanDifference(window, away);
    EXPECT_LT(difference, 0.01);
    RecordProperty(name, std::to_string(difference));
  }
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
}

}  // namespace
