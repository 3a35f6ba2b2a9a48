// The browser backend behind the run's Window.
#include "app/web/web_window.h"

#include <utility>

#include "platform/web/web_backend.h"

namespace app {

// Moves the request's assets, size, frame step and callbacks into the web backend's options, adds
// the test for drawing a frame, and wraps the backend built from them as a Window.
std::unique_ptr<Window> OpenWebWindow(WindowRequest request, std::function<bool()> drawThisFrame,
                                      std::string& problem) {
  web::WebOptions options;
  options.assets = std::move(request.assets);
  options.width = request.width;
  options.height = request.height;
  options.frameSeconds = request.frameSeconds;
  options.drawThisFrame = std::move(drawThisFrame);
  options.hooks = window::WindowHooks{std::move(request.switchNetwork),
                                      std::move(request.eventLines), std::move(request.background)};
  try {
    return std::make_unique<BackendWindow<web::WebBackend>>(std::move(options));
  } catch (const window::WindowError& e) {
    // Only a WindowError becomes a null result with `problem` filled in; other exceptions pass on
    // to the caller.
    problem = std::string("the game cannot be shown in this page: ") + e.what();
    return nullptr;
  }
}

}  // namespace app
