// The home page's album page in the shipped game: the newest cakes first, a page at a time,
// one shown big, the back key, the empty album's way back to baking, and a cake in the album
// from the frame after it was handed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/album/album.h"
#include "game/album/album_page.h"
#include "platform/engine/ui.h"
#include "platform/raster/png.h"
#include "tests/game/album/shipped_cake.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

namespace fs = std::filesystem;
using album::Album;
using album_test::ShippedCake;

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A small valid PNG of one colour.
std::string TinyPng(engine::Color color) {
  raster::Pixmap p(8, 5);
  p.Fill(color);
  return raster::EncodePng(p);
}

// The home page's album button opens the newest cakes first, a page at a time, with the
// damaged one left out; a tap shows one big, and the back key closes the big picture, then
// the page, without reaching the home page's exit panel.
class AlbumPageTest : public testing::Test {
 protected:
  void SetUp() override {
    world_.emplace(testing_support::GameServicedOptions({.assets = DOVRENNA_SOURCE_ASSETS}));
    folder_ = world_->dataDir() / "album";
  }
  void Open() {
    pictures_.emplace(folder_, tw().resources(), tw()->log());
    tw()->SetService<Album>(&*pictures_);
    tw().LoadScene("HomePage");
    tw().Step(3);
    tw().Tap("AlbumButton");
    ASSERT_TRUE(tw().StepUntil([&] { return page().loading() == 0; }, 600));
  }
  void TearDown() override {
    if (pictures_) tw()->SetService<Album>(nullptr);
  }
  testing_support::TestWorld& tw() { return world_->tw(); }
  album::AlbumPage& page() { return *tw()->FindObjectOfType<album::AlbumPage>(); }
  bool Active(const char* name) { return tw()->Find(name) != nullptr; }

  std::optional<testing_support::ServicedWorld> world_;
  std::optional<Album> pictures_;  // goes before the world
  fs::path folder_;
};

TEST_F(AlbumPageTest, ListsTheNewestFirstAndShowsOneBig) {
  for (int n = 1; n <= 6; ++n)
    WriteBytes(folder_ / Album::FileName(n),
               n == 3 ? std::string("broken") : TinyPng({1, 1, 1, 1}));
  Open();
  EXPECT_TRUE(Active("AlbumPage"));
  EXPECT_FALSE(Active("AlbumEmpty"));
  EXPECT_EQ(page().shownNumbers(), (std::vector<int>{6, 5, 4, 2}));
  EXPECT_FALSE(Active("AlbumPrevious"));
  ASSERT_TRUE(Active("AlbumNext"));
  tw().Tap("AlbumNext");
  ASSERT_TRUE(tw().StepUntil([&] { return page().loading() == 0; }, 600));
  EXPECT_EQ(page().shownNumbers(), (std::vector<int>{1}));
  EXPECT_TRUE(Active("AlbumPrevious"));
  EXPECT_FALSE(Active("AlbumNext"));
  EXPECT_FALSE(Active("AlbumThumb1"));
  EXPECT_TRUE(tw()->log().Contains("0003.png is not a PNG or JPEG picture; it is skipped"));

  tw().Tap("AlbumThumb0");
  ASSERT_TRUE(Active("AlbumBig"));
  const auto* big = tw().Object("AlbumBigPicture").GetComponent<engine::Image>()->sprite;
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big, tw().Object("AlbumThumb0").GetComponent<engine::Image>()->sprite);
  EXPECT_EQ(big->name, "0001.png");

  tw().PressBack();
  tw().Step(2);
  EXPECT_FALSE(Active("AlbumBig"));
  EXPECT_TRUE(Active("AlbumPage"));
  tw().PressBack();
  tw().Step(2);
  EXPECT_FALSE(Active("AlbumPage"));
  EXPECT_FALSE(Active("exitPanel"));
  // With the page closed the back key is the home page's again.
  tw().PressBack();
  tw().Step(2);
  EXPECT_TRUE(Active("exitPanel"));
}

TEST_F(AlbumPageTest, AnEmptyAlbumShowsTheEmptyFrameAndAHandBackToBaking) {
  Open();
  EXPECT_TRUE(Active("AlbumEmpty"));
  EXPECT_TRUE(Active("AlbumEmptyHand"));
  EXPECT_TRUE(page().shownNumbers().empty());
  EXPECT_FALSE(Active("AlbumThumb0"));
  EXPECT_FALSE(Active("AlbumNext"));
  tw().Tap("AlbumEmptyPlay");
  tw().Step(2);
  EXPECT_FALSE(Active("AlbumPage"));
  EXPECT_TRUE(Active("ReadyCard"));  // the oven warms up, as after the Play button
}

// A headless run waits for the album's thread at the end of every frame: a cake handed over
// in one frame is in the album from the next, and the thumbnails the page asks for are loaded
// by the frame after, however long the picture takes to draw and to read.
TEST_F(AlbumPageTest, OnTheVirtualClockACakeIsInTheAlbumFromTheNextFrame) {
  pictures_.emplace(folder_, tw().resources(), tw()->log());
  pictures_->OfferTo(tw().world());
  tw().LoadScene("HomePage");
  tw().Step(3);
  pictures_->Keep(ShippedCake(tw().resources()));
  tw().Step();
  tw().Tap("AlbumButton");
  tw().Step();
  EXPECT_FALSE(Active("AlbumEmpty"));
  EXPECT_EQ(page().loading(), 0);
  EXPECT_EQ(page().shownNumbers(), (std::vector<int>{1}));
}

}  // namespace
