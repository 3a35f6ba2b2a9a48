// dovrenna: parses the command line, finds the folders and hands over to the run.
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "app/options.h"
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
  if (options.assets.empty()) {
    std::error_code ec;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) executable = std::filesystem::absolute(argv[0], ec);
    options.assets = app::DefaultAssets(executable, DOVRENNA_SOURCE_ASSETS);
  }
  if (options.dataDir.empty())
    options.dataDir = app::DefaultDataDir([](const char* name) -> std::optional<std::string> {
      const char* value = std::getenv(name);
      return value ? std::optional<std::string>(value) : std::nullopt;
    });

  engine::Registry registry;
  app::RegisterAllTypes(registry);
  return app::Run(options, registry, std::cout, std::cerr);
}
