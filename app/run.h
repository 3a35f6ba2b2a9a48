// Running the program once its command line is parsed: the asset check (--check-scenes), the
// family audit of a finished run (--audit) or the game in its window (or on the headless
// backend with --headless), frame by frame, until it quits or a limit is reached, with
// scripted input (--script) or the walkthroughs (--autoplay) as a player's hands.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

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
