// The run loop of the program and its modes.
#include "app/run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>

#include "app/audit.h"
#include "app/monkey.h"
#include "app/record.h"
#include "game/album/album.h"
#include "game/flow/loading_in_game.h"
#include "platform/backend/headless.h"
#include "platform/backend/scene_check.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/services/services.h"

namespace app {

namespace {

constexpr const char* kProgram = "dovrenna: ";
// Game-time limits are met within this slack (the virtual clock sums 1/60 s steps).
constexpr double kTimeSlack = 1e-6;
// After a walkthrough is over, the next scene must come within this much real time.
constexpr double kAutoplayIdleLimit = 60;

// The whole text of a script file, at most backend::kMaxScriptBytes (a stream that goes on is
// read no further); false, with the reason in `why`, when it cannot be had.
bool ReadScriptFile(const std::filesystem::path& file, std::string& out, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    why = "it is a folder";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = std::filesystem::exists(file, ec) ? "it cannot be opened" : "it does not exist";
    return false;
  }
  out.clear();
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    out.append(block, static_cast<std::size_t>(in.gcount()));
    if (out.size() > backend::kMaxScriptBytes) {
      why = "it is larger than " + std::to_string(backend::kMaxScriptBytes >> 20) +
            " MiB, the most a script may be";
      return false;
    }
  }
  if (in.bad()) {
    why = "reading it failed";
    return false;
  }
  return true;
}

std::string Fixed2(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

int CheckScenes(const engine::Registry& registry, engine::Resources& resources, std::ostream& out) {
  const auto problems = backend::CheckScenes(registry, resources);
  for (const auto& line : problems) out << line << '\n';
  out.flush();
  return problems.empty() ? 0 : 1;
}

// Reads and checks a script file, whose points are pixels of `screen`: nullopt, with the exit
// code set, when it cannot be used.
std::optional<backend::Script> LoadScript(const std::filesystem::path& file, const char* what,
                                          engine::Vector2 screen, std::ostream& err, int& code) {
  std::string text, why;
  if (!ReadScriptFile(file, text, why)) {
    err << kProgram << what << ' ' << file.string() << " cannot be read: " << why << '\n';
    code = 2;
    return std::nullopt;
  }
  try {
    return backend::Script::ParseText(text, screen);
  } catch (const backend::ScriptError& e) {
    for (const auto& problem : e.problems())
      err << kProgram << what << ' ' << file.string() << ": " << problem << '\n';
    // A file that is not JSON, or larger or longer than a script may be, is as unusable as one
    // that cannot be read; bad steps are a failed run.
    code = e.notJson() || e.overLimits() ? 2 : 1;
    return std::nullopt;
  }
}

// The walkthroughs folder: one script per scene, `<Scene>.json`.
std::optional<std::map<std::string, backend::Script>> LoadWalkthroughs(
    const std::filesystem::path& folder, engine::Vector2 screen, std::ostream& err, int& code) {
  std::map<std::string, backend::Script> scripts;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      auto script = LoadScript(entry.path(), "walkthrough", screen, err, code);
      if (!script) return std::nullopt;
      scripts.emplace(entry.path().stem().string(), std::move(*script));
    }
  }
  if (scripts.empty()) {
    err << kProgram << "--autoplay has nothing to play: there are no walkthroughs in "
        << folder.string() << " yet\n";
    code = 2;
    return std::nullopt;
  }
  return scripts;
}

void LogTo(std::ostream& err, bool verbose, engine::LogLevel level, std::string_view text) {
  if (level == engine::LogLevel::Info && !verbose) return;
  err << engine::LogLevelName(level) << ": " << text << '\n';
  err.flush();
}

// The backend the run plays on: the headless one, or the window.
struct Backends {
  std::unique_ptr<backend::HeadlessBackend> headless;
  std::unique_ptr<Window> window;
  engine::Backend* backend = nullptr;
  backend::InputSink* input = nullptr;
};

// Opens the backend; false, with the message written, when the window cannot be had.
bool OpenBackend(const Options& options, const engine::Resources& resources,
                 const WindowOpener& openWindow, WindowRequest request, Backends& out,
                 std::ostream& err) {
  if (options.headless) {
    out.headless = std::make_unique<backend::HeadlessBackend>(resources.settings().screenSize);
    out.backend = out.headless.get();
    out.input = out.headless.get();
    return true;
  }
  if (!openWindow) {
    err << kProgram << "the desktop window is not part of this program; run with --headless\n";
    return false;
  }
  request.assets = options.assets;
  request.width = static_cast<int>(resources.settings().screenSize.x);
  request.height = static_cast<int>(resources.settings().screenSize.y);
  std::string problem;
  out.window = openWindow(std::move(request), problem);
  if (!out.window) {
    err << kProgram << problem << '\n';
    return false;
  }
  out.backend = &out.window->backend();
  out.input = &out.window->input();
  return true;
}

// What a run needs besides the world, read and checked before anything opens.
struct RunInputs {
  std::optional<backend::Script> script;
  services::Profile profile;
  std::map<std::string, backend::Script> walkthroughs;
  std::unique_ptr<Recorder> recorder;  // --record
};

// Reads the script, profile and walkthroughs and makes the data folder; nullopt, with the
// message written and `code` set, when the run cannot start.
std::optional<RunInputs> PrepareRun(const Options& options, const engine::Resources& resources,
                                    std::ostream& err, int& code) {
  RunInputs inputs;
  if (!options.script.empty()) {
    inputs.script =
        LoadScript(options.script, "script", resources.settings().screenSize, err, code);
    if (!inputs.script) return std::nullopt;
  }
  try {
    if (!options.profile.empty()) inputs.profile = services::LoadProfile({options.profile});
  } catch (const std::exception& e) {
    err << kProgram << e.what() << '\n';
    code = 2;
    return std::nullopt;
  }
  if (options.autoplay) {
    auto loaded = LoadWalkthroughs(options.assets / "walkthroughs", resources.settings().screenSize,
                                   err, code);
    if (!loaded) return std::nullopt;
    inputs.walkthroughs = std::move(*loaded);
  }
  code = 2;
  if (resources.settings().buildList.empty()) {
    err << kProgram << "the project lists no scenes\n";
    return std::nullopt;
  }
  if (options.dataDir.empty()) {
    err << kProgram << "there is no data folder (HOME is not set); give --data-dir\n";
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec || !std::filesystem::is_directory(options.dataDir)) {
    err << kProgram << "the data folder " << options.dataDir.string()
        << " cannot be made: " << (ec ? ec.message() : "it is not a folder") << '\n';
    return std::nullopt;
  }
  // Before the window opens: a recording that cannot be kept is not worth playing for.
  if (!options.record.empty()) {
    std::string why;
    inputs.recorder = Recorder::Open(options.record, resources.settings().screenSize,
                                     inputs.profile.device.networkReachable, why);
    if (!inputs.recorder) {
      err << kProgram << "the recording " << options.record.string()
          << " cannot be written: " << why << '\n';
      return std::nullopt;
    }
  }
  code = 0;
  return inputs;
}

// The autoplay's state: each scene that becomes active starts its walkthrough once; a scene
// seen before means the run has come back round. The loading scene is the exception: every
// hand-over passes through it, so its walkthrough plays each time it comes.
class Autoplay {
 public:
  enum class Step { Play, Complete, Failed };

  explicit Autoplay(std::map<std::string, backend::Script> walkthroughs)
      : walkthroughs_(std::move(walkthroughs)) {}

  void Arrived(std::string scene) { arrived_ = std::move(scene); }
  const std::string& walkthrough() const { return walkthrough_; }

  // Before a frame: a scene that has just arrived starts its walkthrough on `player`.
  Step BeforeFrame(std::optional<backend::ScriptPlayer>& player, const backend::ScriptHooks& hooks,
                   engine::Log& log, std::string& message) {
    if (!arrived_) return Step::Play;
    const std::string scene = *std::exchange(arrived_, std::nullopt);
    if (scene != game::LoadingInGame::kSceneName && played_.contains(scene)) {
      log.Info("autoplay is back at " + scene + ": the run is complete");
      return Step::Complete;
    }
    auto it = walkthroughs_.find(scene);
    if (it == walkthroughs_.end()) {
      message = "autoplay: there is no walkthrough for scene " + scene;
      return Step::Failed;
    }
    played_.insert(scene);
    walkthrough_ = scene;
    over_ = -1;
    player.emplace(it->second, hooks);
    return Step::Play;
  }

  // The walkthrough is done at real time `now`: the next scene must come soon.
  Step WalkthroughDone(double now, std::string& message) {
    if (over_ < 0) over_ = now;
    if (now - over_ <= kAutoplayIdleLimit) return Step::Play;
    message = "autoplay: the walkthrough of " + walkthrough_ +
              " is over but no other scene became active within " + Fixed2(kAutoplayIdleLimit) +
              " s";
    return Step::Failed;
  }

 private:
  std::map<std::string, backend::Script> walkthroughs_;
  std::set<std::string> played_;
  std::optional<std::string> arrived_;  // a scene that became active since the last frame
  std::string walkthrough_;             // scene whose walkthrough plays
  double over_ = -1;                    // real time its last step finished; -1 before
};

// What the window asked for during a frame (its network key, going to the background and
// back), done before the next frame, where a script does the same: so a recording of it
// replays at the very same point of the frame.
struct WindowAsks {
  int networkSwitches = 0;
  std::optional<bool> background;

  void Apply(engine::World& world, services::Services& services) {
    for (; networkSwitches > 0; --networkSwitches)
      services.SetNetwork(!services.device().networkReachable());
    if (background) world.SetApplicationPaused(*std::exchange(background, std::nullopt));
  }
};

// Plays frames until the run is over; returns the exit code. `beforeFrame` and `afterFrame`
// run just around each frame, once its input is set.
int PlayFrames(const Options& options, engine::World& world, backend::InputSink& input,
               std::optional<backend::ScriptPlayer>& player, const backend::ScriptHooks& hooks,
               std::optional<Autoplay>& autoplay, Monkey* monkey, std::ostream& err,
               const std::function<void()>& beforeFrame, const std::function<void()>& afterFrame) {
  const bool limited = options.frames || options.seconds;
  const double realLimit = options.seconds ? backend::StoppedTimeLimit(*options.seconds)
                                           : std::numeric_limits<double>::infinity();
  std::string message;
  auto fail = [&](const std::string& text) {
    err << kProgram << text << '\n';
    return 1;
  };
  long long frames = 0;
  world.scenes().LoadScene(0);
  while (!world.quitRequested()) {
    if (options.frames && frames >= *options.frames) break;
    if (autoplay) {
      const auto step = autoplay->BeforeFrame(player, hooks, world.log(), message);
      if (step == Autoplay::Step::Complete) break;
      if (step == Autoplay::Step::Failed) return fail(message);
    }
    if (player) {
      const auto status = player->BeforeFrame(world, input);
      if (status.failed())
        return fail((autoplay ? "walkthrough " + autoplay->walkthrough()
                              : "script " + options.script.string()) +
                    ": " + status.message);
      if (status.done() && !autoplay && !limited) break;
      if (status.done() && autoplay &&
          autoplay->WalkthroughDone(world.time().realtimeSinceStartup(), message) ==
              Autoplay::Step::Failed)
        return fail(message);
    }
    if (monkey) monkey->BeforeFrame(world, input, hooks);
    beforeFrame();
    world.Frame();
    afterFrame();
    ++frames;
    if (frames == 1 && !world.scenes().activeScene().valid())
      return fail("the first scene, " + world.scenes().buildList().front() +
                  ", could not be loaded (see the errors above)");
    if (monkey)
      if (const auto frozen = monkey->AfterFrame(world); !frozen.empty())
        return fail("monkey: " + frozen);
    if (options.seconds) {
      if (world.time().time() + kTimeSlack >= *options.seconds) break;
      if (world.time().realtimeSinceStartup() > realLimit)
        return fail("game time stands still: " + Fixed2(world.time().time()) + " of " +
                    Fixed2(*options.seconds) + " game seconds passed in " +
                    Fixed2(world.time().realtimeSinceStartup()) + " real seconds");
    }
  }
  return 0;
}

int RunGame(const Options& options, const engine::Registry& registry, engine::Resources& resources,
            std::ostream& out, std::ostream& err, const WindowOpener& openWindow,
            const backend::ScriptHooks& hooks, std::function<void()> switchNetwork,
            Monkey* monkey = nullptr) {
  int code = 0;
  auto inputs = PrepareRun(options, resources, err, code);
  if (!inputs) return code;

  // The window's network key reaches the device simulation, which exists once the world
  // does, before the next frame; a switch given by the caller wins.
  services::Services* simulations = nullptr;
  WindowAsks asks;
  if (!switchNetwork) switchNetwork = [&asks] { ++asks.networkSwitches; };
  // F3 in the window shows the newest calls to the outside services.
  auto eventLines = [&simulations](std::size_t count) {
    std::vector<std::string> lines;
    if (!simulations) return lines;
    const auto entries = simulations->events().Entries();
    const std::size_t from = entries.size() > count ? entries.size() - count : 0;
    for (std::size_t i = from; i < entries.size(); ++i)
      lines.push_back(services::EventLog::Line(entries[i]));
    return lines;
  };
  Backends backends;
  // A recorded play runs on the headless backend's frame step, so that its frames replay.
  WindowRequest request{{},
                        0,
                        0,
                        std::move(switchNetwork),
                        eventLines,
                        [&asks](bool background) { asks.background = background; },
                        inputs->recorder ? backend::HeadlessBackend().frameSeconds() : 0.0};
  if (!OpenBackend(options, resources, openWindow, std::move(request), backends, err)) return 2;
  engine::World world(registry, resources, *backends.backend,
                      engine::WorldOptions{options.dataDir, options.seed});
  // Made before the first scene so that its end-of-frame tick runs before the game's
  // dispatcher drains; destroyed before the world (no callback after it).
  services::Services services(world, std::move(inputs->profile), options.dataDir / "events.jsonl");
  simulations = &services;
  if (backends.window) backends.window->SetOverlays(&services.overlays());
  // The cake album draws and saves on its own thread; leaving this function waits for it
  // (it goes before the world it logs to).
  album::Album cakes(options.dataDir / "album", resources, world.log());
  cakes.OfferTo(world);
  backend::ScriptHooks scriptHooks = hooks;
  if (!scriptHooks.setNetwork)
    scriptHooks.setNetwork = [&services](bool reachable) { return services.SetNetwork(reachable); };
  std::optional<backend::ScriptPlayer> player;
  if (inputs->script) player.emplace(std::move(*inputs->script), scriptHooks);
  std::optional<Autoplay> autoplay;
  if (options.autoplay) autoplay.emplace(std::move(inputs->walkthroughs));
  // What the world logged while it was made (a preference file moved aside) comes first.
  for (const auto& line : world.log().Lines()) LogTo(err, options.verbose, line.level, line.text);
  world.log().AddSink(
      [&err, verbose = options.verbose](engine::LogLevel level, std::string_view text) {
        LogTo(err, verbose, level, text);
      });
  const engine::Subscription sceneChanges = world.scenes().OnActiveSceneChanged(
      [&](const engine::SceneInfo&, const engine::SceneInfo& next) {
        if (options.trace) {
          out << "scene " << next.name << " t=" << Fixed2(world.time().time()) << '\n';
          out.flush();
        }
        if (autoplay) autoplay->Arrived(next.name);
        if (monkey) monkey->Arrived(next.name);
      });
  if (monkey) monkey->Launched();

  Recorder* recorder = inputs->recorder.get();
  const auto beforeFrame = [&] {
    asks.Apply(world, services);
    if (recorder) recorder->BeforeFrame(world, services.device().networkReachable());
  };
  const auto afterFrame = [&] {
    if (recorder) recorder->AfterFrame(world);
  };
  code = PlayFrames(options, world, *backends.input, player, scriptHooks, autoplay, monkey, err,
                    beforeFrame, afterFrame);
  if (recorder) {
    if (const auto problem = recorder->Finish(); !problem.empty()) {
      err << kProgram << problem << '\n';
      if (code == 0) code = 1;
    }
  }
  if (monkey) monkey->LaunchEnded(world);
  if (backends.window && !options.screenshot.empty()) {
    if (const auto problem = backends.window->SaveScreenshot(world, options.screenshot);
        !problem.empty()) {
      err << kProgram << problem << '\n';
      if (code == 0) code = 1;
    }
  }
  world.Shutdown();
  return code;
}

// Monkey play: launch after launch on the same data folder (the child quits the game and
// opens it again) until --seconds of game time have been played in all.
int RunMonkey(const Options& options, const engine::Registry& registry,
              engine::Resources& resources, std::ostream& out, std::ostream& err,
              const WindowOpener& openWindow, const backend::ScriptHooks& hooks,
              const std::function<void()>& switchNetwork) {
  Monkey monkey(*options.monkey, resources.settings().buildList);
  int code = 0;
  while (code == 0 && monkey.gameSeconds() + kTimeSlack < *options.seconds) {
    Options launch = options;
    launch.seconds = *options.seconds - monkey.gameSeconds();
    code =
        RunGame(launch, registry, resources, out, err, openWindow, hooks, switchNetwork, &monkey);
  }
  out << monkey.Summary() << '\n';
  out.flush();
  return code;
}

}  // namespace

int Run(const Options& options, const engine::Registry& registry, std::ostream& out,
        std::ostream& err, const WindowOpener& openWindow, const backend::ScriptHooks& hooks,
        std::function<void()> switchNetwork) {
  if (!options.audit.empty()) return RunAudit(options.audit, out, err);
  std::unique_ptr<engine::Resources> resources;
  try {
    resources = std::make_unique<engine::Resources>(options.assets);
  } catch (const std::exception& e) {
    err << kProgram << e.what() << '\n';
    return 2;
  }
  try {
    if (options.checkScenes) return CheckScenes(registry, *resources, out);
    if (options.monkey)
      return RunMonkey(options, registry, *resources, out, err, openWindow, hooks, switchNetwork);
    return RunGame(options, registry, *resources, out, err, openWindow, hooks,
                   std::move(switchNetwork));
  } catch (const std::exception& e) {
    // Component failures are caught by the engine; this is the engine itself failing.
    err << kProgram << "the run stopped on an unexpected error: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace app
