// The browser backend: the desktop window's drawing, sound and input (SDL2 in the page's
// canvas), and what a page adds to them:
//   - the canvas is laid out by the page at the game's aspect (letterboxed), and drawn at the
//     device's pixel ratio; the drawable follows the page's size and the phone's orientation;
//   - fingers on a touch screen are fingers, the mouse is finger 0;
//   - the browser's back (its button, a phone's back gesture) is the phone's back key;
//   - the page going out of sight is the app going to the background (not a lost focus);
//   - sound starts with the first touch, as browsers allow it;
//   - the network is the browser's: Online() says what it is now;
//   - the data folder lives in the browser's persistent storage (platform/web/bridge.js):
//     every file written, renamed or removed there is stored within a moment, in one
//     transaction, so a reload leaves each file as it was before or after its write.
// The page's side of this is platform/web/bridge.js, which the program is linked with.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/backend/input_sink.h"
#include "platform/engine/backend.h"
#include "platform/window/window_backend.h"

namespace services {
class ScreenOverlays;
}

namespace web {

struct WebOptions {
  std::filesystem::path assets;
  int width = 1280, height = 720;  // the game's screen, whose aspect the page keeps
  // Above 0: every frame counts exactly this many seconds, however long it takes (the
  // walkthroughs play as on the headless backend); else the real clock.
  double frameSeconds = 0;
  // The window's hooks (the network key, the log lines, going to the background).
  window::WindowHooks hooks;
  // Whether the coming frame is drawn; empty: every frame is. A page that plays several
  // frames for each one the browser shows (?speed) draws only the last.
  std::function<bool()> drawThisFrame;
};

class WebBackend final : public engine::Backend, public backend::InputSink {
 public:
  explicit WebBackend(WebOptions options);
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  double AdvanceClock() override;
  void SampleInput(engine::RawInput& out) override;
  engine::Vector2 ScreenSize() const override;
  void Draw(engine::World& world) override;
  bool QuitRequested() const override;
  engine::RawInput& scriptedInput() override;

  void SetOverlays(services::ScreenOverlays* overlays);
  // What the canvas shows, as a PNG file (in the page's file system): what went wrong, or
  // an empty text.
  std::string SaveScreenshot(engine::World& world, const std::filesystem::path& file);

  // Whether the browser says it is online now.
  static bool Online();
  // Stores what is left to store of the data folder now (the run is over).
  static void FlushStorage();

 private:
  window::WindowBackend window_;
  std::function<bool()> drawThisFrame_;
  bool backHeld_ = false;  // the page's back press holds the key for one sample
};

}  // namespace web
