// The browser backend: the window backend in the page, with the page's back, network and
// storage.
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace web {

namespace {

window::WindowOptions InPage(WebOptions& options) {
  window::WindowOptions o;
  o.assets = std::move(options.assets);
  o.width = options.width;
  o.height = options.height;
  o.frameSeconds = options.frameSeconds;
  // The browser calls the program once per display frame and presents what it drew.
  o.pace = false;
  o.vsync = false;
  // Clicking the address bar or another window is not leaving the game; hiding the tab is.
  o.backgroundWhenUnfocused = false;
  return o;
}

// One of the back presses the page saw (bridge.js counts them): 1, or 0 when none waits.
int TakeBackPress() {
  return EM_ASM_INT({ return Module.dovrenna ? Module.dovrenna.takeBackPress() : 0; });
}

}  // namespace

WebBackend::WebBackend(WebOptions options)
    : window_(InPage(options), std::move(options.hooks)),
      drawThisFrame_(std::move(options.drawThisFrame)) {}

WebBackend::~WebBackend() = default;

double WebBackend::AdvanceClock() {
  return window_.AdvanceClock();
}

void WebBackend::SampleInput(engine::RawInput& out) {
  window_.SampleInput(out);
  // A press of the page's back is the key held for one sample and let go at the next, as a
  // phone's back key; presses that come quicker than that are taken one after the other.
  if (backHeld_) {
    backHeld_ = false;
  } else if (TakeBackPress() > 0) {
    backHeld_ = true;
  }
  out.backDown = out.backDown || backHeld_;
}

engine::Vector2 WebBackend::ScreenSize() const {
  return window_.ScreenSize();
}

void WebBackend::Draw(engine::World& world) {
  if (!drawThisFrame_ || drawThisFrame_()) window_.Draw(world);
}

bool WebBackend::QuitRequested() const {
  return window_.QuitRequested();
}

engine::RawInput& WebBackend::scriptedInput() {
  return window_.scriptedInput();
}

void WebBackend::SetOverlays(services::ScreenOverlays* overlays) {
  window_.SetOverlays(overlays);
}

std::string WebBackend::SaveScreenshot(engine::World& world, const std::filesystem::path& file) {
  return window_.SaveScreenshot(world, file);
}

bool WebBackend::Online() {
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}

void WebBackend::FlushStorage() {
  EM_ASM({
    if (Module.dovrenna) Module.dovrenna.storeNow();
  });
}

}  // namespace web
