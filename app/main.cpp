// dovrenna: parses the command line, finds the folders and hands over to the run. A run in
// the window goes to dovrenna-window instead (app/program.h), so that this program links no
// window, sound, image or font library.
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "app/registry.h"
#include "app/run.h"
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
  if (app::IsWindowRun(options)) return app::HandOverToWindow(argv, std::cerr);
  app::ResolveFolders(options, argv[0], DOVRENNA_SOURCE_ASSETS);

  engine::Registry registry;
  app::RegisterAllTypes(registry);
  return app::Run(options, registry, std::cout, std::cerr);
}
