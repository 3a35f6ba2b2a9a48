// The run loop of the program and its modes.
#include "app/run.h"

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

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
#include "screens/grown_ups_gate.h"

namespace app {

namespace {

constexpr const char* kProgram = "dovrenna: ";
// The monkey's game time is met within this slack (the virtual clock sums 1/60 s steps).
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

int CheckScenes(const engine::Registry& registry, engine::Resources& resources, std::ostream& out) {
  const auto problems = backend::CheckScenes(registry, resources,
                                             {{screens::GrownUpsGate::kPrefab, "GrownUpsGate",
                                               "the grown-ups' gate of a scene that has none"}});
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

// The trace: a line on `out` each time a scene becomes active.
class Trace final : public FrameDriver {
 public:
  explicit Trace(std::ostream& out) : out_(out) {}
  void Arrived(FrameContext& frame, const std::string& scene) override {
    out_ << "scene " << scene << " t=" << Fixed2(frame.world.time().time()) << '\n';
    out_.flush();
  }

 private:
  std::ostream& out_;
};

// --script: the script's steps as the player's hands; a script that is done ends the run
// unless the run has a length of its own (--frames, --seconds).
class ScriptDriver final : public FrameDriver {
 public:
  ScriptDriver(backend::Script script, const backend::ScriptHooks& hooks, std::string file,
               bool endsRun)
      : player_(std::move(script), hooks), file_(std::move(file)), endsRun_(endsRun) {}

  std::optional<RunEnd> BeforeFrame(FrameContext& frame) override {
    const auto& status = player_.BeforeFrame(frame.world, frame.input);
    if (status.failed()) return RunEnd::Failed("script " + file_ + ": " + status.message);
    if (status.done() && endsRun_) return RunEnd::Well();
    return std::nullopt;
  }

 private:
  backend::ScriptPlayer player_;
  std::string file_;
  bool endsRun_;
};

// --autoplay: each scene that becomes active starts its walkthrough once; a scene seen before
// means the run has come back round. The loading scene is the exception: every hand-over
// passes through it, so its walkthrough plays each time it comes.
class Autoplay final : public FrameDriver {
 public:
  Autoplay(std::map<std::string, backend::Script> walkthroughs, const backend::ScriptHooks& hooks)
      : walkthroughs_(std::move(walkthroughs)), hooks_(hooks) {}

  void Arrived(FrameContext&, const std::string& scene) override { arrived_ = scene; }

  std::optional<RunEnd> BeforeFrame(FrameContext& frame) override {
    if (arrived_) {
      const std::string scene = *std::exchange(arrived_, std::nullopt);
      if (scene != game::LoadingInGame::kSceneName && played_.contains(scene)) {
        frame.world.log().Info("autoplay is back at " + scene + ": the run is complete");
        return RunEnd::Well();
      }
      auto it = walkthroughs_.find(scene);
      if (it == walkthroughs_.end())
        return RunEnd::Failed("autoplay: there is no walkthrough for scene " + scene);
      played_.insert(scene);
      walkthrough_ = scene;
      over_ = -1;
      player_.emplace(it->second, hooks_);
    }
    if (!player_) return std::nullopt;
    const auto& status = player_->BeforeFrame(frame.world, frame.input);
    if (status.failed())
      return RunEnd::Failed("walkthrough " + walkthrough_ + ": " + status.message);
    if (!status.done()) return std::nullopt;
    // The walkthrough is done: the next scene must come soon.
    const double now = frame.world.time().realtimeSinceStartup();
    if (over_ < 0) over_ = now;
    if (now - over_ <= kAutoplayIdleLimit) return std::nullopt;
    return RunEnd::Failed("autoplay: the walkthrough of " + walkthrough_ +
                          " is over but no other scene became active within " +
                          Fixed2(kAutoplayIdleLimit) + " s");
  }

 private:
  std::map<std::string, backend::Script> walkthroughs_;
  const backend::ScriptHooks& hooks_;
  std::set<std::string> played_;
  std::optional<std::string> arrived_;  // a scene that became active since the last frame
  std::string walkthrough_;             // scene whose walkthrough plays
  std::optional<backend::ScriptPlayer> player_;
  double over_ = -1;  // real time its last step finished; -1 before
};

// What the window asked for during a frame (its network key, going to the background and
// back), done before the next frame, where a script does the same: so a recording of it
// replays at the very same point of the frame.
class WindowAsks final : public FrameDriver {
 public:
  int networkSwitches = 0;
  std::optional<bool> background;
  services::Services* services = nullptr;  // once they exist

  std::optional<RunEnd> BeforeFrame(FrameContext& frame) override {
    for (; networkSwitches > 0; --networkSwitches)
      services->SetNetwork(!services->device().networkReachable());
    if (background) frame.world.SetApplicationPaused(*std::exchange(background, std::nullopt));
    return std::nullopt;
  }
};

// --record: writes down what each frame got, once every hand on the game has set it.
class Recording final : public FrameDriver {
 public:
  Recording(Recorder& recorder, services::Services& services)
      : recorder_(recorder), services_(services) {}
  std::optional<RunEnd> BeforeFrame(FrameContext& frame) override {
    recorder_.BeforeFrame(frame.world, services_.device().networkReachable());
    return std::nullopt;
  }
  std::optional<RunEnd> AfterFrame(FrameContext& frame) override {
    recorder_.AfterFrame(frame.world);
    return std::nullopt;
  }
  std::string End(FrameContext&) override { return recorder_.Finish(); }

 private:
  Recorder& recorder_;
  services::Services& services_;
};

// One launch: the backend, the world, its services and album, and the drivers the options
// ask for, in the order they are made (and the reverse order they go in).
class Launch final : public GameRun {
 public:
  Launch(const Options& options, std::ostream& err) : options_(options), err_(err) {}

  // Makes everything up to the first frame; false, with the message written and `code` set,
  // when the run cannot start.
  bool Open(const engine::Registry& registry, engine::Resources& resources, std::ostream& out,
            const WindowOpener& openWindow, const backend::ScriptHooks& hooks,
            std::function<void()> switchNetwork, FrameDriver* hands, int& code) {
    auto inputs = PrepareRun(options_, resources, err_, code);
    if (!inputs) return false;
    // The window's network key reaches the device simulation, which exists once the world
    // does, before the next frame; a switch given by the caller wins.
    if (!switchNetwork) switchNetwork = [this] { ++asks_.networkSwitches; };
    // F3 in the window shows the newest calls to the outside services.
    auto eventLines = [this](std::size_t count) {
      std::vector<std::string> lines;
      if (!services_) return lines;
      const auto entries = services_->events().Entries();
      const std::size_t from = entries.size() > count ? entries.size() - count : 0;
      for (std::size_t i = from; i < entries.size(); ++i)
        lines.push_back(services::EventLog::Line(entries[i]));
      return lines;
    };
    // A recorded play runs on the headless backend's frame step, so that its frames replay.
    WindowRequest request{{},
                          0,
                          0,
                          std::move(switchNetwork),
                          eventLines,
                          [this](bool background) { asks_.background = background; },
                          inputs->recorder ? backend::HeadlessBackend().frameSeconds() : 0.0};
    if (!OpenBackend(options_, resources, openWindow, std::move(request), backends_, err_)) {
      code = 2;
      return false;
    }
    world_.emplace(registry, resources, *backends_.backend,
                   engine::WorldOptions{options_.dataDir, options_.seed});
    engine::World& world = *world_;
    // Made before the first scene so that its end-of-frame tick runs before the game's
    // dispatcher drains; destroyed before the world (no callback after it).
    services_.emplace(world, std::move(inputs->profile), options_.dataDir / "events.jsonl");
    asks_.services = &*services_;
    if (backends_.window) backends_.window->SetOverlays(&services_->overlays());
    // The cake album draws and saves on its own thread; it waits for that when it goes
    // (before the world it logs to).
    album_.emplace(options_.dataDir / "album", resources, world.log());
    album_->OfferTo(world);
    scriptHooks_ = hooks;
    if (!scriptHooks_.setNetwork)
      scriptHooks_.setNetwork = [this](bool reachable) { return services_->SetNetwork(reachable); };
    if (backends_.window && !scriptHooks_.screenshot)
      scriptHooks_.screenshot = [this](const std::string& file) {
        return backends_.window->SaveScreenshot(*world_, file);
      };
    // What the world logged while it was made (a preference file moved aside) comes first.
    for (const auto& line : world.log().Lines())
      LogTo(err_, options_.verbose, line.level, line.text);
    world.log().AddSink(
        [&err = err_, verbose = options_.verbose](engine::LogLevel level, std::string_view text) {
          LogTo(err, verbose, level, text);
        });

    // The drivers, in the order they act before a frame: the trace, the hands (the script,
    // the walkthroughs or the monkey), what the window asked for, then the recorder, which
    // writes down what they all set.
    std::vector<FrameDriver*> drivers;
    if (options_.trace) drivers.push_back(&trace_.emplace(out));
    if (inputs->script)
      drivers.push_back(&script_.emplace(std::move(*inputs->script), scriptHooks_,
                                         options_.script.string(),
                                         !options_.frames && !options_.seconds));
    if (options_.autoplay)
      drivers.push_back(&autoplay_.emplace(std::move(inputs->walkthroughs), scriptHooks_));
    if (hands) drivers.push_back(hands);
    drivers.push_back(&asks_);
    recorder_ = std::move(inputs->recorder);
    if (recorder_) drivers.push_back(&recording_.emplace(*recorder_, *services_));
    loop_.emplace(FrameContext{world, *backends_.input, scriptHooks_}, std::move(drivers),
                  FrameLimits{options_.frames, options_.seconds});
    return true;
  }

  bool Step() override {
    if (!loop_->Step()) {
      Report();
      return false;
    }
    return true;
  }

  int Finish() override {
    if (!loop_->over()) {
      loop_->Stop();
      Report();
    }
    int code = loop_->code();
    if (backends_.window && !options_.screenshot.empty()) {
      if (const auto problem = backends_.window->SaveScreenshot(*world_, options_.screenshot);
          !problem.empty()) {
        err_ << kProgram << problem << '\n';
        if (code == 0) code = 1;
      }
    }
    world_->Shutdown();
    return code;
  }

 private:
  void Report() {
    for (const auto& problem : loop_->problems()) err_ << kProgram << problem << '\n';
  }

  const Options options_;
  std::ostream& err_;
  Backends backends_;
  std::optional<engine::World> world_;
  std::optional<services::Services> services_;
  std::optional<album::Album> album_;
  backend::ScriptHooks scriptHooks_;
  std::unique_ptr<Recorder> recorder_;
  std::optional<Trace> trace_;
  std::optional<ScriptDriver> script_;
  std::optional<Autoplay> autoplay_;
  WindowAsks asks_;
  std::optional<Recording> recording_;
  std::optional<FrameLoop> loop_;  // last: goes first
};

int RunGame(const Options& options, const engine::Registry& registry, engine::Resources& resources,
            std::ostream& out, std::ostream& err, const WindowOpener& openWindow,
            const backend::ScriptHooks& hooks, std::function<void()> switchNetwork,
            FrameDriver* hands = nullptr) {
  int code = 0;
  auto run = GameRun::Open(options, registry, resources, out, err, code, openWindow, hooks,
                           std::move(switchNetwork), hands);
  if (!run) return code;
  while (run->Step()) {
  }
  return run->Finish();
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

std::unique_ptr<GameRun> GameRun::Open(const Options& options, const engine::Registry& registry,
                                       engine::Resources& resources, std::ostream& out,
                                       std::ostream& err, int& code, const WindowOpener& openWindow,
                                       const backend::ScriptHooks& hooks,
                                       std::function<void()> switchNetwork, FrameDriver* hands) {
  auto run = std::make_unique<Launch>(options, err);
  if (!run->Open(registry, resources, out, openWindow, hooks, std::move(switchNetwork), hands,
                 code))
    return nullptr;
  return run;
}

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
