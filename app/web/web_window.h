// The run's window in the browser version: the browser backend (platform/web) behind the
// run's Window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/run.h"

namespace app {

// Opens the game in the page's canvas at the request's size (a WindowOpener, with
// `drawThisFrame` bound: whether the coming frame is drawn; empty: every frame is).
std::unique_ptr<Window> OpenWebWindow(WindowRequest request, std::function<bool()> drawThisFrame,
                                      std::string& problem);

}  // namespace app
