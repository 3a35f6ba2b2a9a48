// dovrenna-window: the program with the desktop window, which `dovrenna` hands a run in the
// window over to with its own arguments. Run by itself it takes the same command line.
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "app/registry.h"
#include "app/run.h"
#include "app/window/desktop_window.h"
#include "platform/engine/registry.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = app::ParseOptions(args);
  if (const auto* error = std::get_if<app::OptionError>(&parsed)) {
    std::cerr << "dovrenna: " << error->message << '\n' << app::Usage();
    return 2;
  }
  app::Options options = std::get<app::Options>(std::move(parsed));
  if (options.help) {
    std::cout << app::Usage();
    return 0;
  }
  app::ResolveFolders(options, argv[0], DOVRENNA_SOURCE_ASSETS);

  engine::Registry registry;
  app::RegisterAllTypes(registry);
  return app::Run(options, registry, std::cout, std::cerr, app::OpenDesktopWindow);
}
