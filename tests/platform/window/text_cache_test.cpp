// The window's cache of drawn words: a text object finds its picture through its own slot,
// and gets a new one when its words change or the old one was dropped.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/window/pictures.h"
#include "platform/window/text.h"
#include "platform/window/textures.h"

namespace {

struct SoftwareCanvas {
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
      SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
  std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer{
      surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr, SDL_DestroyRenderer};
};

TEST(TextCache, ATextKeepsItsPictureThroughItsSlotUntilItsWordsChangeOrItIsDropped) {
  SoftwareCanvas canvas;
  ASSERT_TRUE(canvas.renderer) << SDL_GetError();
  engine::Log log;
  window::Fonts fonts(window::FontFiles{});
  window::TextureMaker textures(*canvas.renderer);
  window::TextCache cache(textures, fonts);

  engine::Text play, again;
  play.text = again.text = "Play";
  const window::Texture* first = cache.Get(play, 32, 200, log);
  ASSERT_NE(first, nullptr) << "no font for words";
  EXPECT_NE(play.drawnSlot, 0u);
  EXPECT_EQ(cache.Get(play, 32, 200, log), first) << "the same words the next frame";
  EXPECT_EQ(cache.Get(again, 32, 200, log), first) << "another object with the same words";
  EXPECT_EQ(cache.Get("Play", 32, 200, engine::Text::Align::Center, log), first);
  EXPECT_EQ(cache.size(), 1u);

  play.text = "Stop";
  const window::Texture* changed = cache.Get(play, 32, 200, log);
  ASSERT_NE(changed, nullptr);
  EXPECT_NE(changed, first);
  EXPECT_EQ(cache.Get(again, 32, 200, log), first) << "the other object keeps its words";
  EXPECT_NE(cache.Get(play, 40, 200, log), changed) << "a new size is drawn anew";

  // Unused for long enough, the pictures are dropped; the slot then draws them again.
  for (std::uint64_t frame = 0; frame <= window::TextCache::kKeepFrames + 1; ++frame)
    cache.EndFrame();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_NE(cache.Get(again, 32, 200, log), nullptr);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

}  // namespace
