// What the window draws again each frame: nothing when nothing changed, only the parts of the
// screen where something did, and what that leaves on the screen is what drawing everything
// afresh gives, pixel for pixel. And soft pictures scaled up blend without dark rims.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "tests/platform/window/window_support.h"
#include "tests/support/harness.h"

namespace {

using engine::Color;

// The board's own components, which do nothing here.
class Probe : public engine::Component {
 public:
  void Light() {}
};
class Pauser : public engine::Component {};

class WindowFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_DISPLAY();
    registry.Add<Probe>("Probe").Op("Light", &Probe::Light);
    registry.Add<Pauser>("Pauser");
    resources = std::make_unique<engine::Resources>(window_tests::kBoard);
    window::WindowOptions o;
    o.assets = window_tests::kBoard;
    o.sound = false;
    window = std::make_unique<window::WindowBackend>(o);
    world = std::make_unique<engine::World>(registry, *resources, *window,
                                            engine::WorldOptions{data.path(), 1});
    ASSERT_TRUE(world->scenes().LoadScene(0));
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame();
  }
  static long Area(const std::vector<window::PixelRect>& rects) {
    long sum = 0;
    for (const auto& r : rects) sum += static_cast<long>(r.w) * r.h;
    return sum;
  }
  // Whether the rectangles together hold every pixel of the box (origin top-left).
  static bool Hold(const std::vector<window::PixelRect>& rects, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (std::none_of(rects.begin(), rects.end(), [&](const window::PixelRect& r) {
              return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
            }))
          return false;
    return true;
  }

  testing_support::TempFolder data;
  engine::Registry registry;
  std::unique_ptr<engine::Resources> resources;
  std::unique_ptr<window::WindowBackend> window;
  std::unique_ptr<engine::World> world;
};

TEST_F(WindowFrames, AStillFrameIsNotDrawnAndAChangeIsDrawnOnlyWhereItIs) {
  // The board stands still (the GUI's button, the particles and all).
  Frames(1);
  EXPECT_FALSE(window->lastDrawn().presented) << "nothing changed, nothing is drawn";

  // The red box (1 unit at (-6, 3); the camera shows 10 units top to bottom) moves half a
  // unit to the right.
  const window::Capture before = window->CaptureFrame(*world);
  const int w = before.width, h = before.height;
  const float unit = static_cast<float>(h) / 10;
  const auto x = [&](float units) { return static_cast<int>(w / 2.0f + units * unit); };
  const auto y = [&](float units) { return static_cast<int>(h / 2.0f - units * unit); };
  engine::GameObject* red = world->Find("Red");
  ASSERT_NE(red, nullptr);
  red->transform().localPosition.x += 0.5f;
  Frames(1);
  const window::DrawnFrame moved = window->lastDrawn();
  ASSERT_TRUE(moved.presented);
  EXPECT_TRUE(Hold(moved.drawn, x(-6.5f), y(3.5f), x(-5.0f), y(2.5f)))
      << "where the box was and where it is";
  EXPECT_LT(Area(moved.drawn), static_cast<long>(w) * h / 20) << "and little else";
  const window::Capture partly = window->CaptureFrame(*world);
  EXPECT_TRUE(window_tests::Near(partly.At(x(-6.25f), h - y(3)), window_tests::Hex(0x203040),
                                 0.03f))
      << "the box's old left edge shows the background again";

  // The renderer losing its textures draws everything afresh: the same pixels.
  SDL_Event reset{};
  reset.type = SDL_RENDER_TARGETS_RESET;
  SDL_PushEvent(&reset);
  Frames(1);
  EXPECT_EQ(Area(window->lastDrawn().drawn), static_cast<long>(w) * h);
  const window::Capture afresh = window->CaptureFrame(*world);
  ASSERT_EQ(afresh.rgba.size(), partly.rgba.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < afresh.rgba.size(); ++i) differ += afresh.rgba[i] != partly.rgba[i];
  EXPECT_EQ(differ, 0u) << "bytes that differ between drawing a part again and all afresh";
}

TEST_F(WindowFrames, ASoftPictureScaledUpBlendsWithoutDarkRims) {
  // A pale yellow glow (a see-through disc round a solid core, its rims smoothed over a pixel
  // or two) made small and shown twelve times its size over a pale pink card.
  const Color glow{1, 0.94f, 0.62f, 1}, card{1, 0.88f, 0.93f, 1};
  engine::Sprite picture;
  picture.name = "Glow";
  picture.sizePixels = {16, 16};
  picture.picture = nlohmann::json::parse(R"({"draw": {"layers": [
      {"shape": "circle", "color": "#fff09e70"},
      {"box": [5, 5, 6, 6], "shape": "circle", "color": "#fff09e"}]}})");
  resources->AddSprite(picture);
  engine::Sprite backdrop;
  backdrop.name = "Card";
  backdrop.picture = nlohmann::json::parse(R"({"draw": {"color": "#ffe0ed"}})");
  resources->AddSprite(backdrop);
  world->scenes().AddScene("Glow", nlohmann::json::parse(R"({"objects": [
      {"id": "camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#ffe0ed"}]},
      {"id": "card", "scale": [8, 8, 1], "components": [{"type": "SpriteRenderer", "sprite": "Card"}]},
      {"id": "glow", "scale": [12, 12, 1], "components": [{"type": "SpriteRenderer", "sprite": "Glow"}]}]})"));
  ASSERT_TRUE(world->scenes().LoadScene("Glow"));
  Frames(2);
  const window::Capture frame = window->CaptureFrame(*world);
  // Every pixel of the glow lies between the card's colour and the glow's, channel by channel:
  // none is darker than both (a rim of black mixed in from the clear pixels round the disc).
  const float unit = static_cast<float>(frame.height) / 10;
  const float side = 0.16f * 12 * unit;  // the glow's side on the screen
  const float cx = frame.width / 2.0f, cy = frame.height / 2.0f;
  int darker = 0, lit = 0;
  for (float py = cy - side / 2; py < cy + side / 2; py += 1)
    for (float px = cx - side / 2; px < cx + side / 2; px += 1) {
      const Color c = frame.At(px, py);
      const float slack = 2.5f / 255;
      darker += c.r < std::min(glow.r, card.r) - slack || c.g < std::min(glow.g, card.g) - slack ||
                c.b < std::min(glow.b, card.b) - slack;
      lit += c.b < card.b - 0.05f;  // yellow enough to be the glow
    }
  EXPECT_EQ(darker, 0) << "pixels darker than both the card and the glow";
  EXPECT_GT(lit, static_cast<int>(side * side / 4)) << "the glow shows";
}

}  // namespace
