// The candles on the home page's cake (the Play button's emoji) glow: the emoji font hands its
// see-through pixels over premultiplied, and read as they are they keep their pale colour, so
// over the button's pink the glow comes out lighter than the pink, not as a grey smudge. The
// window and the album draw the button from the same glyphs (the window's test of pictures
// made away from it compares the two).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/raster/font_glyphs.h"
#include "platform/raster/picture.h"
#include "platform/raster/pixmap.h"

namespace {

float Luminance(engine::Color c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

TEST(Glow, TheHomePageCakesCandlesGlowLighterThanThePinkUnderThem) {
  const engine::Resources assets(DOVRENNA_SOURCE_ASSETS);
  const engine::Sprite* button = assets.FindSprite("PlayButton");
  ASSERT_NE(button, nullptr);
  const engine::Drawing drawing = engine::ParsePicture(button->picture).drawing;
  ASSERT_EQ(drawing.emoji, "🎂");
  engine::Log log;
  raster::FontGlyphs glyphs;
  const raster::Pixmap cake = glyphs.Emoji(drawing.emoji, log);
  ASSERT_GT(cake.width(), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
  const raster::Pixmap picture = raster::MakeSpritePicture(*button, assets.root(), glyphs, log);

  // Where the emoji lies in the button's picture: fitted to its box, centred.
  const int w = picture.width(), h = picture.height();
  const engine::Rect box = raster::EmojiBox(drawing, w, h);
  const float scale = std::min(box.width / static_cast<float>(cake.width()),
                               box.height / static_cast<float>(cake.height()));
  const float left = box.x + (box.width - cake.width() * scale) / 2;
  const float top = box.y + (box.height - cake.height() * scale) / 2;

  // The glow: the see-through pixels round the flames, in the emoji's upper third.
  const float pink = Luminance(drawing.color);
  int glow = 0, pale = 0, darkened = 0;
  for (int y = 0; y < cake.height() / 3; ++y)
    for (int x = 0; x < cake.width(); ++x) {
      const engine::Color c = cake.ColorAt(x, y);
      if (c.a < 0.05f || c.a > 0.6f) continue;
      ++glow;
      if (std::min({c.r, c.g, c.b}) <= 0.6f) continue;  // a candle's or a flame's rim
      ++pale;
      const int px = static_cast<int>(left + (x + 0.5f) * scale);
      const int py = static_cast<int>(top + (y + 0.5f) * scale);
      if (px >= 0 && py >= 0 && px < w && py < h)
        darkened += Luminance(picture.ColorAt(px, py)) < pink - 0.02f;
    }
  ASSERT_GT(glow, 100) << "the cake emoji has a soft glow round its flames";
  EXPECT_GT(pale, glow * 9 / 10) << "the glow's own colour is pale, not grey";
  EXPECT_EQ(darkened, 0) << "pale glow pixels darker than the pink under them";
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
}

}  // namespace
