// What the window tests share: finding a display (the one DISPLAY names, else SDL's
// offscreen driver), the fixture board's geometry, and reading colours back from frames
// and PNG files.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/window/sdl.h"
#include "platform/window/window_backend.h"

namespace window_tests {

inline const std::filesystem::path kBoard = DOVRENNA_TEST_FIXTURES "/window";

struct Display {
  bool available = false;
  bool offscreen = false;  // SDL's offscreen driver stands in for a display
  std::string problem;
};

// Opens a hidden window once to learn whether windows can be had in this process.
inline const Display& FindDisplay() {
  static const Display display = [] {
    Display d;
    const auto tryOpen = [&] {
      try {
        window::WindowOptions o;
        o.hidden = true;
        o.sound = false;
        window::WindowBackend probe(o);
        return true;
      } catch (const window::WindowError& e) {
        d.problem = e.what();
        return false;
      }
    };
    d.available = tryOpen();
    if (!d.available && !std::getenv("SDL_VIDEODRIVER")) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      d.available = d.offscreen = tryOpen();
    }
    return d;
  }();
  return display;
}

#define SKIP_WITHOUT_DISPLAY()                                                            \
  do {                                                                                    \
    if (!::window_tests::FindDisplay().available)                                         \
      GTEST_SKIP() << "no display for a window (no X server, and SDL's offscreen driver " \
                      "failed too: "                                                      \
                   << ::window_tests::FindDisplay().problem << ")";                       \
  } while (0)

// The board's camera shows 10 world units from bottom to top, centred on the origin.
inline engine::Vector2 BoardPoint(const window::Capture& frame, float x, float y) {
  const float unit = static_cast<float>(frame.height) / 10;
  return {frame.width / 2.0f + x * unit, frame.height / 2.0f + y * unit};
}

inline engine::Color Hex(unsigned rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
}

inline ::testing::AssertionResult Near(engine::Color got, engine::Color want, float tolerance) {
  const float d =
      std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  const auto byte = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
  return ::testing::AssertionFailure()
         << "got (" << byte(got.r) << ", " << byte(got.g) << ", " << byte(got.b) << "), want ("
         << byte(want.r) << ", " << byte(want.g) << ", " << byte(want.b) << ")";
}

// A PNG file as a frame; empty when it cannot be read.
inline window::Capture LoadPng(const std::filesystem::path& file) {
  window::Capture out;
  window::SurfaceHandle loaded(IMG_Load(file.c_str()));
  if (!loaded) return out;
  window::SurfaceHandle rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return out;
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * out.width * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(out.width) * 4);
  return out;
}

}  // namespace window_tests
