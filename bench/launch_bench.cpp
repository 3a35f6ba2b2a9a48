// The program's launches as a player's machine makes them, each a new process: the headless
// autoplay on a fresh data folder (a first launch) and on one a run has used before (a second
// launch), reported as game seconds played per wall second; and `dovrenna --help` beside a C
// program that does nothing, the floor of any start-up. Meant for one core:
//   taskset -c 2 dovrenna_bench --benchmark_filter=Launch
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A scratch folder of the benchmark's own, removed when it ends.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "dovrenna-launch-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs `program` with `args`, standard output to `out` (empty: discarded), standard error
// discarded. The wall time from the start to the exit; nullopt when it did not exit with 0.
std::optional<double> Launch(const std::string& program, const std::vector<std::string>& args,
                             const fs::path& out = {}) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return std::nullopt;
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return wall.count();
}

// The game time of the trace's last line ("scene HomePage t=177.17"); 0 when there is none.
double LastTraceTime(const fs::path& trace) {
  std::ifstream in(trace);
  std::string line;
  double last = 0;
  while (std::getline(in, line))
    if (const auto at = line.rfind(" t="); at != std::string::npos)
      last = std::stod(line.substr(at + 3));
  return last;
}

// The autoplay once per iteration; `prepare` readies the data folder before each, untimed.
template <class Prepare>
void Autoplay(benchmark::State& state, Prepare prepare) {
  Scratch scratch;
  const fs::path data = scratch.path() / "data";
  const fs::path trace = scratch.path() / "trace.txt";
  const std::vector<std::string> args = {"--headless", "--autoplay", "--trace", "--data-dir",
                                         data.string()};
  double game = 0, wall = 0;
  for (auto _ : state) {
    if (!prepare(data)) {
      state.SkipWithError("the data folder cannot be prepared");
      return;
    }
    const auto took = Launch(DOVRENNA_BINARY, args, trace);
    const double played = LastTraceTime(trace);
    if (!took || played <= 0) {
      state.SkipWithError("the autoplay failed");
      return;
    }
    state.SetIterationTime(*took);
    game += played;
    wall += *took;
  }
  state.counters["game_s"] = benchmark::Counter(game, benchmark::Counter::kAvgIterations);
  state.counters["game_s_per_wall_s"] = game / wall;
}

void LaunchFirstAutoplay(benchmark::State& state) {
  Autoplay(state, [](const fs::path& data) {
    std::error_code ec;
    fs::remove_all(data, ec);
    return !ec;
  });
}
BENCHMARK(LaunchFirstAutoplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Every iteration starts from a copy of the folder one first run left behind.
void LaunchSecondAutoplay(benchmark::State& state) {
  Scratch used;
  const fs::path once = used.path() / "once";
  if (!Launch(DOVRENNA_BINARY, {"--headless", "--autoplay", "--data-dir", once.string()})) {
    state.SkipWithError("the first run failed");
    return;
  }
  Autoplay(state, [&](const fs::path& data) {
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::copy(once, data, fs::copy_options::recursive, ec);
    return !ec;
  });
}
BENCHMARK(LaunchSecondAutoplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void LaunchHelp(benchmark::State& state) {
  for (auto _ : state) {
    const auto took = Launch(DOVRENNA_BINARY, {"--help"});
    if (!took) {
      state.SkipWithError("dovrenna --help failed");
      return;
    }
    state.SetIterationTime(*took);
  }
}
BENCHMARK(LaunchHelp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

void LaunchNothing(benchmark::State& state) {
  for (auto _ : state) {
    const auto took = Launch(DOVRENNA_NOTHING, {});
    if (!took) {
      state.SkipWithError("the empty program failed");
      return;
    }
    state.SetIterationTime(*took);
  }
}
BENCHMARK(LaunchNothing)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace
