// Running the program once its command line is parsed: the asset check (--check-scenes), the
// family audit of a finished run (--audit) or the game in its window (or on the headless
// backend with --headless), frame by frame, until it quits or a limit is reached, with
// scripted input (--script), the walkthroughs (--autoplay) or the monkey as a player's hands.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_loop.h"
#include "app/options.h"
#include "platform/backend/input_sink.h"
#include "platform/backend/script.h"

namespace engine {
class Backend;
class Registry;
class World;
}  // namespace engine

namespace services {
class ScreenOverlays;
}

namespace app {

// The desktop window as a run uses it. Only the window program, dovrenna-window, links one
// (app/window), so that `dovrenna` itself loads no window, sound, image or font library.
class Window {
 public:
  virtual ~Window() = default;
  virtual engine::Backend& backend() = 0;
  virtual backend::InputSink& input() = 0;
  // The services' overlays to draw and answer; they outlive the window's use of them.
  virtual void SetOverlays(services::ScreenOverlays* overlays) = 0;
  // What the window shows, written as a PNG: what went wrong, or an empty text.
  virtual std::string SaveScreenshot(engine::World& world, const std::filesystem::path& file) = 0;
};

// A Window made of a backend that is its own input sink and draws the services' overlays:
// the desktop window's (app/window), the browser's (app/web).
template <class WindowBackend>
class BackendWindow final : public Window {
 public:
  template <class... Args>
  explicit BackendWindow(Args&&... args) : backend_(std::forward<Args>(args)...) {}

  engine::Backend& backend() override { return backend_; }
  backend::InputSink& input() override { return backend_; }
  void SetOverlays(services::ScreenOverlays* overlays) override { backend_.SetOverlays(overlays); }
  std::string SaveScreenshot(engine::World& world, const std::filesystem::path& file) override {
    return backend_.SaveScreenshot(world, file);
  }

 private:
  WindowBackend backend_;
};

struct WindowRequest {
  std::filesystem::path assets;
  int width = 1280, height = 720;
  std::function<void()> switchNetwork;                              // the network key
  std::function<std::vector<std::string>(std::size_t)> eventLines;  // the newest service calls
  std::function<void(bool)> background;  // the app went to the background (true) or came back
  double frameSeconds = 0;               // above 0: a fixed step instead of the real clock
};

// Opens the window; on failure returns null with the line to print (after "dovrenna: ") in
// `problem`.
using WindowOpener =
    std::function<std::unique_ptr<Window>(WindowRequest request, std::string& problem)>;

// One launch of the game as a value: Open makes the backend, the world, its services and album
// and the frame drivers the options ask for; Step plays one frame; Finish ends the launch. The
// program steps it until the run is over (Run); a page in a browser steps it from its frame
// callback.
class GameRun {
 public:
  // Nothing, with the message written to `err` and `code` set (2: the run cannot start), when
  // the run cannot start. `hands` drive the game beside what the options ask for (the monkey);
  // they outlive the run. The rest is as for Run.
  static std::unique_ptr<GameRun> Open(const Options& options, const engine::Registry& registry,
                                       engine::Resources& resources, std::ostream& out,
                                       std::ostream& err, int& code,
                                       const WindowOpener& openWindow = {},
                                       const backend::ScriptHooks& hooks = {},
                                       std::function<void()> switchNetwork = {},
                                       FrameDriver* hands = nullptr);
  virtual ~GameRun() = default;
  // Plays one frame; false once the run is over (what went wrong is written to `err` then).
  virtual bool Step() = 0;
  // Ends the launch (a run not over yet ends well), saves what the window shows when asked
  // to and the preferences; returns the exit code.
  virtual int Finish() = 0;
};

// Runs with the folders resolved (options.assets set; options.dataDir set unless only the
// scenes are checked). Trace lines go to `out`; errors, warnings (and with --verbose the
// log's information) to `err`. Returns the exit code: 0 done, 1 the run or check failed,
// 2 the run could not start (in a window: also when there is no display, or `openWindow` is
// empty). `switchNetwork` flips the device's network reachability from the window's key;
// empty when there is no device simulation.
int Run(const Options& options, const engine::Registry& registry, std::ostream& out,
        std::ostream& err, const WindowOpener& openWindow = {},
        const backend::ScriptHooks& hooks = {}, std::function<void()> switchNetwork = {});

}  // namespace app
