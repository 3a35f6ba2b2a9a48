// The command line of `dovrenna`: the options, their strict parsing and the usage text, and
// where the asset and data folders are when no option names them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

struct Options {
  bool help = false;
  bool headless = false;
  bool trace = false;
  bool verbose = false;
  bool autoplay = false;
  bool checkScenes = false;
  std::filesystem::path assets;      // empty: the default asset folder
  std::filesystem::path dataDir;     // empty: the default data folder
  std::filesystem::path script;      // empty: no scripted input
  std::filesystem::path screenshot;  // empty: none; else a PNG of the window when the run ends
  std::filesystem::path profile;     // empty: the services' built-in profile
  std::filesystem::path audit;       // empty: run the game; else the data folder to audit
  std::filesystem::path record;      // empty: none; else the script the window's play is written to
  std::uint64_t seed = 1;
  std::optional<long long> frames;      // run this many frames, then quit
  std::optional<double> seconds;        // run this many game seconds, then quit
  std::optional<std::uint64_t> monkey;  // monkey play with this seed (app/monkey.h)
};

// A bad command line: one line saying what is wrong.
struct OptionError {
  std::string message;
};

// Parses the arguments after the program name. Every option may be given once; values are
// checked in full ("--frames 10x" is an error, as is a negative or empty number).
std::variant<Options, OptionError> ParseOptions(const std::vector<std::string_view>& args);

std::string Usage();

// The browser version's options, read from its address's query ("?autoplay&trace&profile=eea"):
// the flags autoplay, trace and verbose, profile=NAME (the file NAME.json of the folder
// `profiles`, NAME of letters, digits, '-' and '_'), and seed=N, seconds=S and frames=N, each
// checked as its command-line option is; and speed=N, the browser's own: with autoplay, N
// frames of the walkthroughs (1 to 8) for each frame the browser shows. A parameter that is
// none of these, one given twice or one with a bad value is left out and said in `problems`;
// the others apply.
struct QueryOptions {
  Options options;
  int speed = 1;
  std::vector<std::string> problems;
};
QueryOptions ParseQuery(std::string_view query, const std::filesystem::path& profiles);

// The installed assets (`<exe dir>/../share/dovrenna/assets`) when they are there, else the
// source tree's.
std::filesystem::path DefaultAssets(const std::filesystem::path& executable,
                                    const std::filesystem::path& sourceAssets);

// `$XDG_DATA_HOME/dovrenna`, else `$HOME/.local/share/dovrenna`; empty when neither variable
// is set. `environment` reads a variable (nullopt when unset).
std::filesystem::path DefaultDataDir(
    const std::function<std::optional<std::string>(const char*)>& environment);

}  // namespace app
