// The run's window in the browser version: the browser backend (platform/web) behind the
// run's Window.
#pragma once

#include <memory>
#include <string>

#include "app/run.h"

namespace app {

// Opens the game in the page's canvas at the request's size; a WindowOpener.
std::unique_ptr<Window> OpenWebWindow(WindowRequest request, std::string& problem);

}  // namespace app
