// The desktop window backend behind the run's Window.
#include "app/window/desktop_window.h"

#include <utility>

#include "platform/window/window_backend.h"

namespace app {

// Splits the request into the desktop backend's options and its hooks, and wraps the backend built
// from them as a Window.
std::unique_ptr<Window> OpenDesktopWindow(WindowRequest request, std::string& problem) {
  window::WindowOptions options;
  options.assets = std::move(request.assets);
  options.width = request.width;
  options.height = request.height;
  options.frameSeconds = request.frameSeconds;
  try {
    return std::make_unique<BackendWindow<window::WindowBackend>>(
        std::move(options),
        window::WindowHooks{std::move(request.switchNetwork), std::move(request.eventLines),
                            std::move(request.background)});
  } catch (const window::WindowError& e) {
    // A missing display gets its own text, which points to --headless; other window errors keep
    // their message. Both give a null result.
    problem = e.noDisplay() ? "no display to open the window on (try --headless)" : e.what();
    return nullptr;
  }
}

}  // namespace app
