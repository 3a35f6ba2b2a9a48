// The desktop window backend behind the run's Window.
#include "app/window/desktop_window.h"

#include <utility>

#include "platform/window/window_backend.h"

namespace app {

namespace {

// Owns the one backend and lends it out under two interfaces: backend() and input() return the
// same object, so both references die with this window.
class DesktopWindow final : public Window {
 public:
  DesktopWindow(window::WindowOptions options, window::WindowHooks hooks)
      : backend_(std::move(options), std::move(hooks)) {}

  engine::Backend& backend() override { return backend_; }
  backend::InputSink& input() override { return backend_; }
  void SetOverlays(services::ScreenOverlays* overlays) override { backend_.SetOverlays(overlays); }
  std::string SaveScreenshot(engine::World& world, const std::filesystem::path& file) override {
    return backend_.SaveScreenshot(world, file);
  }

 private:
  window::WindowBackend backend_;
};

}  // namespace

std::unique_ptr<Window> OpenDesktopWindow(WindowRequest request, std::string& problem) {
  window::WindowOptions options;
  options.assets = std::move(request.assets);
  options.width = request.width;
  options.height = request.height;
  options.frameSeconds = request.frameSeconds;
  // The backend is built inside the constructor call, so its WindowError surfaces here and becomes
  // a null return; any other exception passes on to the caller. On success `problem` is left as it
  // was.
  try {
    return std::make_unique<DesktopWindow>(
        std::move(options),
        window::WindowHooks{std::move(request.switchNetwork), std::move(request.eventLines),
                            std::move(request.background)});
  } catch (const window::WindowError& e) {
    // The text is copied into `problem`, so it outlives the exception.
    problem = e.noDisplay() ? "no display to open the window on (try --headless)" : e.what();
    return nullptr;
  }
}

}  // namespace app
