// The programs' start: the default folders and the hand-over to the window program.
#include "app/program.h"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace app {

namespace {

std::filesystem::path RunningProgram(const char* argv0) {
  std::error_code ec;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) executable = std::filesystem::absolute(argv0, ec);
  return executable;
}

}  // namespace

std::optional<Options> ReadCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                                       int& exitCode) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = ParseOptions(args);
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    err << "dovrenna: " << error->message << '\n' << Usage();
    exitCode = 2;
    return std::nullopt;
  }
  Options options = std::get<Options>(std::move(parsed));
  if (options.help) {
    out << Usage();
    exitCode = 0;
    return std::nullopt;
  }
  return options;
}

bool IsWindowRun(const Options& options) {
  return !options.headless && !options.checkScenes && options.audit.empty() && !options.help;
}

void ResolveFolders(Options& options, const char* argv0,
                    const std::filesystem::path& sourceAssets) {
  if (options.assets.empty()) options.assets = DefaultAssets(RunningProgram(argv0), sourceAssets);
  if (options.dataDir.empty())
    options.dataDir = DefaultDataDir([](const char* name) -> std::optional<std::string> {
      const char* value = std::getenv(name);
      return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

int HandOverToWindow(char** argv, std::ostream& err) {
  const auto program = RunningProgram(argv[0]).parent_path() / kWindowProgram;
  ::execv(program.c_str(), argv);
  const int why = errno;
  if (why == ENOENT)
    err << "dovrenna: the desktop window is not part of this build (there is no "
        << program.string() << "); run with --headless\n";
  else
    err << "dovrenna: cannot start the window program " << program.string() << ": "
        << std::error_code(why, std::generic_category()).message() << '\n';
  return 2;
}

void KeepFreedMemory() {
  // Blocks up to 32 MB (the largest the allocator's heaps take) come from its heaps instead of
  // mappings of their own, and up to 256 MB of freed memory stays with the process.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace app
