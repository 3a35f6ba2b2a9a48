// dovrenna-window: the program with the desktop window, which `dovrenna` hands a run in the
// window over to with its own arguments. Run by itself it takes the same command line.
#include <iostream>

#include "app/program.h"
#include "app/registry.h"
#include "app/run.h"
#include "app/window/desktop_window.h"
#include "platform/engine/registry.h"

int main(int argc, char** argv) {
  app::KeepFreedMemory();
  int exitCode = 0;
  auto options = app::ReadCommandLine(argc, argv, std::cout, std::cerr, exitCode);
  if (!options) return exitCode;
  app::ResolveFolders(*options, argv[0], DOVRENNA_SOURCE_ASSETS);

  engine::Registry registry;
  app::RegisterAllTypes(registry);
  return app::Run(*options, registry, std::cout, std::cerr, app::OpenDesktopWindow);
}
