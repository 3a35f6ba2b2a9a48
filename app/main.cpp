// dovrenna: parses the command line, finds the folders and hands over to the run. A run in
// the window goes to dovrenna-window instead (app/program.h), so that this program links no
// window, sound, image or font library.
#include <iostream>

#include "app/program.h"
#include "app/registry.h"
#include "app/run.h"
#include "platform/engine/registry.h"

int main(int argc, char** argv) {
  app::KeepFreedMemory();
  int exitCode = 0;
  auto options = app::ReadCommandLine(argc, argv, std::cout, std::cerr, exitCode);
  if (!options) return exitCode;
  if (app::IsWindowRun(*options)) return app::HandOverToWindow(argv, std::cerr);
  app::ResolveFolders(*options, argv[0], DOVRENNA_SOURCE_ASSETS);

  engine::Registry registry;
  app::RegisterAllTypes(registry);
  return app::Run(*options, registry, std::cout, std::cerr);
}
