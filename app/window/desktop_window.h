// The run's window in the window program, dovrenna-window: the desktop window backend (SDL2)
// behind the run's Window.
#pragma once

#include <memory>
#include <string>

#include "app/run.h"

namespace app {

// Opens the desktop window at the request's size; a WindowOpener.
std::unique_ptr<Window> OpenDesktopWindow(WindowRequest request, std::string& problem);

}  // namespace app
