// The desktop window backend: a resizable window drawn from the assets each frame, sound
// mixed from what the engine plays, the mouse as finger 0 and each finger on a touch screen
// as a finger of its own, Escape and Backspace as the back key, the real clock (with the engine's
// target frame rate), and a few developer keys:
//   F1  frame times (CPU milliseconds of the engine's frame and of drawing, averaged)
//   F2  switch the device's network reachability (a hook of the program)
//   F3  the last lines of the engine log (and of the event log, when the program gives one)
// Minimising the window or leaving it sends the app to the background; coming back brings
// it to the foreground. Scripted input (the InputSink) is merged with the real devices. The
// simulated services' overlays (ads, sheets, toasts) are drawn over the game when the
// program hands their read model over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/input_sink.h"
#include "platform/engine/backend.h"
#include "platform/window/damage.h"
#include "platform/window/pictures.h"

namespace services {
class ScreenOverlays;
}

namespace window {

struct WindowOptions {
  std::filesystem::path assets;  // picture and sound files are found here
  std::string title = "Dovrenna";
  int width = 1280, height = 720;
  bool hidden = false;  // an offscreen window (benchmarks)
  bool vsync = true;    // present in step with the display
  bool sound = true;    // open the audio device
  // Above 0: every frame counts exactly this many seconds, paced to the real clock (a frame
  // that takes longer slows the game instead), so the frames are those of a headless run.
  double frameSeconds = 0;
  // The window waits out what is left of a frame (the fixed step's, or the engine's target
  // frame rate's). Off: the host paces the frames (a browser calls the program once per
  // display frame).
  bool pace = true;
  // Losing the keyboard focus sends the app to the background, as minimising does. Off (a
  // browser tab): only hiding the window does.
  bool backgroundWhenUnfocused = true;
  FontFiles fonts;
};

struct WindowHooks {
  // F2: switches the device's network reachability. Empty until the program has a device
  // simulation; the key then shows a short note instead.
  std::function<void()> switchNetwork;
  // F3: the last `count` lines of the event log, oldest first. Empty: engine log only.
  std::function<std::vector<std::string>(std::size_t count)> eventLines;
  // The app went to the background (true) or came back. Empty: the window pauses the world
  // itself while drawing; set, the program does it, at the frame it chooses.
  std::function<void(bool background)> background;
};

// The window cannot be opened. `noDisplay`: there is no display at all (video does not start).
class WindowError : public std::runtime_error {
 public:
  WindowError(const std::string& what, bool noDisplay)
      : std::runtime_error(what), noDisplay_(noDisplay) {}
  bool noDisplay() const { return noDisplay_; }

 private:
  bool noDisplay_;
};

// What the window shows, read back: RGBA bytes, rows from the top.
struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // The pixel at engine screen coordinates (origin bottom-left), 0..1 per channel.
  engine::Color At(float x, float y) const;
};

struct FrameTimes {
  double engineMs = 0;  // CPU time of one engine frame, drawing excluded
  double drawMs = 0;    // CPU time of drawing one frame
};

// What the last frame's drawing did: nothing at all when nothing on the screen changed.
struct DrawnFrame {
  bool presented = false;
  std::vector<PixelRect> drawn;  // the parts of the screen drawn again (pixels, origin top-left)
  std::size_t drawCalls = 0;
};

class WindowBackend final : public engine::Backend, public backend::InputSink {
 public:
  // Opens the window (and the sound device when it can); throws WindowError.
  explicit WindowBackend(WindowOptions options, WindowHooks hooks = {});
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  double AdvanceClock() override;
  void SampleInput(engine::RawInput& out) override;
  engine::Vector2 ScreenSize() const override;
  void Draw(engine::World& world) override;
  bool QuitRequested() const override;
  engine::RawInput& scriptedInput() override;

  void SetHooks(WindowHooks hooks);
  // The services' overlays to draw and answer (the program's; null: none). They must
  // outlive the window or be taken back first.
  void SetOverlays(services::ScreenOverlays* overlays);
  // Draws the world once more as the window shows it and reads it back.
  Capture CaptureFrame(engine::World& world);
  // The same, written as a PNG; returns what went wrong, or an empty text.
  std::string SaveScreenshot(engine::World& world, const std::filesystem::path& file);

  std::uint32_t windowId() const;
  bool soundOpen() const;
  bool frameTimesShown() const;
  bool logShown() const;
  // The short note on the screen (e.g. after F2), empty when none shows.
  std::string note() const;
  FrameTimes frameTimes() const;
  DrawnFrame lastDrawn() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace window
