// A layered sprite in the window: the cake fixture (its sprites and sounds in files of their
// own) run by the program and saved, each layer's colour found at its place on the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/options.h"
#include "app/run.h"
#include "app/window/desktop_window.h"
#include "platform/engine/registry.h"
#include "tests/platform/window/window_support.h"
#include "tests/support/harness.h"

namespace {

using window_tests::Hex;
using window_tests::Near;

TEST(Window, ALayeredCakeShowsEveryLayerAtItsPlace) {
  SKIP_WITHOUT_DISPLAY();
  testing_support::TempFolder data;
  engine::Registry registry;
  app::Options options;
  options.assets = DOVRENNA_TEST_FIXTURES "/cake";
  options.dataDir = data.path() / "data";
  options.frames = 5;
  options.screenshot = data.path() / "cake.png";
  std::ostringstream out, err;
  ASSERT_EQ(app::Run(options, registry, out, err, app::OpenDesktopWindow), 0) << err.str();
  for (const char* refused : {"sprite \"", "sound \""})
    EXPECT_EQ(err.str().find(refused), std::string::npos) << err.str();

  const window::Capture shot = window_tests::LoadPng(options.screenshot);
  ASSERT_GT(shot.width, 0);
  // The camera shows 6.4 units from bottom to top. The cake is 320 sprite pixels at 64 a
  // unit, centred on the origin: sprite pixel (x, y) from its top-left corner is world point
  // ((x - 160) / 64, (160 - y) / 64).
  const float unit = static_cast<float>(shot.height) / 6.4f;
  const auto at = [&](float x, float y) {
    return shot.At(static_cast<float>(shot.width) / 2 + (x - 160) / 64 * unit,
                   static_cast<float>(shot.height) / 2 + (160 - y) / 64 * unit);
  };
  const float tight = 0.04f;
  EXPECT_TRUE(Near(at(10, 10), Hex(0xfdf1e4), tight)) << "clear round the layers";
  EXPECT_TRUE(Near(at(160, 296), Hex(0xe8eef5), tight)) << "the plate";
  EXPECT_TRUE(Near(at(160, 240), Hex(0xf6c28b), tight)) << "the sponge, between the berries";
  EXPECT_TRUE(Near(at(60, 185), Hex(0xfff4f8), tight)) << "the cream over the sponge";
  EXPECT_TRUE(Near(at(120, 150), Hex(0xff9ec4), tight)) << "the top tier";
  EXPECT_TRUE(Near(at(160, 90), Hex(0x7ec8ff), tight)) << "the candle over the top tier";
  EXPECT_TRUE(Near(at(160, 40), Hex(0xffc94d), tight)) << "the flame";
  EXPECT_FALSE(Near(at(84, 232), Hex(0xf6c28b), 0.1f)) << "a strawberry on the sponge";
}

}  // namespace
