// Which tiles of the screen a frame changes: the first frame and a new size change all, a
// frame like the one before changes none, a moved or reordered thing changes the tiles it
// crosses (before and after), and many scattered changes come out as the box round them.
#include "platform/window/damage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using window::Damage;
using window::PixelRect;

struct Thing {
  float l, t, r, b;
  std::uint64_t signature;
};

std::vector<PixelRect> Frame(Damage& damage, const std::vector<Thing>& things, int w = 320,
                             int h = 200) {
  damage.Begin(w, h);
  for (const auto& t : things) damage.Add(t.l, t.t, t.r, t.b, t.signature);
  return damage.End();
}

TEST(Damage, OnlyTheTilesWhoseDrawingChangedAreDrawnAgain) {
  constexpr int T = Damage::kTile;
  Damage damage;
  const Thing background{0, 0, 320, 200, 1};
  const Thing box{10, 10, 40, 40, 2}, other{100, 100, 150, 130, 3};
  EXPECT_EQ(Frame(damage, {background, box, other}), (std::vector<PixelRect>{{0, 0, 320, 200}}))
      << "the first frame is new everywhere";
  EXPECT_TRUE(Frame(damage, {background, box, other}).empty()) << "the same frame again";

  // The box moves right by 40 pixels (and draws differently, as its corners moved).
  const Thing moved{50, 10, 80, 40, 4};
  EXPECT_EQ(Frame(damage, {background, moved, other}),
            (std::vector<PixelRect>{{0, 0, 3 * T, 2 * T}}))
      << "the tiles it left and the tiles it came to, and no others";

  // The two overlap and swap their order: the tiles they share change, not the others.
  const Thing a{0, 0, 40, 20, 5}, b{20, 0, 70, 20, 6};
  Frame(damage, {background, a, b});
  EXPECT_EQ(Frame(damage, {background, b, a}), (std::vector<PixelRect>{{0, 0, 2 * T, T}}));

  // Runs of the same columns in rows one under the other make one rectangle; others their own.
  Frame(damage, {background});
  EXPECT_EQ(Frame(damage, {background, {0, 0, 60, 90, 7}, {200, 40, 220, 50, 8}}),
            (std::vector<PixelRect>{{6 * T, T, T, T}, {0, 0, 2 * T, 3 * T}}));

  EXPECT_EQ(Frame(damage, {background}, 640, 360), (std::vector<PixelRect>{{0, 0, 640, 360}}))
      << "a new size";
  damage.Forget();
  EXPECT_EQ(Frame(damage, {background}, 640, 360), (std::vector<PixelRect>{{0, 0, 640, 360}}))
      << "after the screen lost what it showed";
  EXPECT_TRUE(Frame(damage, {background}, 640, 360).empty());

  // Changes scattered over more rectangles than are worth drawing one by one: the box round
  // them all. The last tiles of a row and column are cut at the screen's edge.
  std::vector<Thing> dots{background};
  for (int i = 0; i < 15; ++i)
    dots.push_back({i * 40.0f + 1, (i % 2) * 100.0f + 1, i * 40.0f + 5, (i % 2) * 100.0f + 5,
                    100u + i});
  dots.push_back({630, 350, 640, 360, 99});
  EXPECT_EQ(Frame(damage, dots, 640, 360), (std::vector<PixelRect>{{0, 0, 640, 360}}));
}

TEST(Damage, ThingsOffTheScreenOrEmptyChangeNothing) {
  Damage damage;
  const Thing background{0, 0, 320, 200, 1};
  Frame(damage, {background});
  EXPECT_TRUE(Frame(damage, {background, {-50, -50, -10, -10, 2}, {330, 10, 400, 50, 3},
                             {10, 10, 10, 40, 4}, {10, 40, 50, 30, 5}})
                  .empty());
}

}  // namespace
