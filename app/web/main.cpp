// dovrenna in the browser: the same run as the native program's, shown in the page's canvas
// and stepped once for each frame the browser displays. Its options come from the address's
// query (?autoplay, ?trace, ?profile=NAME ..., app/options.h); trace lines go to the
// browser's console as the native program prints them, errors and warnings as errors.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/registry.h"
#include "app/run.h"
#include "app/web/web_window.h"
#include "platform/backend/screen_point.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/services/services.h"
#include "platform/web/web_backend.h"

namespace {

// The program's files in the page's file system: the assets and the profiles come packed
// with it; the data folder is the browser's persistent storage (platform/web/bridge.js).
constexpr const char* kAssets = "/assets";
constexpr const char* kProfiles = "/profiles";
constexpr const char* kData = "/data";

// How long the frames of each scene took, for the benchmark (bench/web_bench.py): the
// program's own work in a frame callback, and the time from one callback to the next (what
// the browser managed, its drawing included).
struct FrameTimes {
  std::map<std::string, std::vector<float>> work, interval;
  double last = -1;  // when the last callback began, in ms

  // A scene keeps its newest frames only, so a long play does not grow the page.
  static constexpr std::size_t kKept = 20000;

  static void Keep(std::vector<float>& ms, double value) {
    if (ms.size() >= kKept) ms.erase(ms.begin(), ms.begin() + kKept / 2);
    ms.push_back(static_cast<float>(value));
  }
  void Add(const std::string& scene, double start, double end) {
    if (last >= 0) Keep(interval[scene], start - last);
    Keep(work[scene], end - start);
    last = start;
  }
  static nlohmann::json Summary(std::vector<float> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (float v : ms) sum += v;
    const auto at = [&](double share) {
      return ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * ms.size()))];
    };
    return {{"frames", ms.size()},
            {"mean", sum / ms.size()},
            {"median", at(0.5)},
            {"p95", at(0.95)},
            {"max", ms.back()}};
  }
  nlohmann::json Json() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [scene, ms] : work) {
      out[scene]["work"] = Summary(ms);
      if (auto it = interval.find(scene); it != interval.end() && !it->second.empty())
        out[scene]["interval"] = Summary(it->second);
    }
    return out;
  }
};

// What the page keeps while the game runs.
struct Page {
  engine::Registry registry;
  std::unique_ptr<engine::Resources> resources;
  std::unique_ptr<app::GameRun> run;
  bool browserOnline = true;  // the browser's network as last seen
  std::size_t addressesOpened = 0;
  FrameTimes frameTimes;
};

Page& ThePage() {
  static Page page;  // for the life of the page: the frame callback uses it after main
  return page;
}

// The run is over: its last save, the data folder stored, and the page told (it shows the
// way back into the game).
void End(Page& page, int code) {
  emscripten_cancel_main_loop();
  if (page.run) {
    try {
      const int finished = page.run->Finish();
      if (code == 0) code = finished;
    } catch (const std::exception& e) {
      std::cerr << "dovrenna: the run could not end cleanly: " << e.what() << '\n';
      if (code == 0) code = 1;
    }
    page.run.reset();
  }
  web::WebBackend::FlushStorage();
  std::cout << "dovrenna: the run is over (exit code " << code << ")" << std::endl;
  EM_ASM(
      {
        if (Module.dovrennaOver) Module.dovrennaOver($0);
      },
      code);
}

// The addresses the game opened (each after the grown-ups' gate, and each an http, https or
// market address: the OS bridge refuses the others) become tabs of the browser, opened from
// the frame that follows the tap on the gate, while the browser still counts it as the
// player's gesture. The new tab gets no hold on this page.
void OpenAddresses(Page& page) {
  const auto opened = page.run->services().osBridge().openedAddresses();
  for (; page.addressesOpened < opened.size(); ++page.addressesOpened) {
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); },
           opened[page.addressesOpened].c_str());
  }
}

void Frame(void* pagePointer) {
  Page& page = *static_cast<Page*>(pagePointer);
  try {
    // The browser's network is the simulated device's: the game sees it go and come back.
    if (const bool online = web::WebBackend::Online(); online != page.browserOnline) {
      page.browserOnline = online;
      page.run->services().SetNetwork(online);
    }
    const double start = emscripten_get_now();
    const bool going = page.run->Step();
    OpenAddresses(page);
    page.frameTimes.Add(page.run->world().scenes().activeScene().name, start, emscripten_get_now());
    if (!going) End(page, 0);
  } catch (const std::exception& e) {
    // Component failures are caught by the engine; this is the engine itself failing.
    std::cerr << "dovrenna: the run stopped on an unexpected error: " << e.what() << '\n';
    End(page, 1);
  }
}

}  // namespace

// What a test of the page (tests/web) asks the game, through the page's script:
//   dovrenna_state()       the run as JSON: the active scene, the game time, whether the app
//                          is in the background, whether the device is online, and the
//                          canvas's size in pixels ({} when no run is going)
//   dovrenna_where(NAME)   where the active object NAME is, as "x y width height": its
//                          point in the canvas's pixels (origin bottom-left) and the
//                          canvas's size; "" when there is no such object
//   dovrenna_text(NAME)    the words of the active object NAME's text ("" when none)
//   dovrenna_frame_times() each scene's frames so far, as JSON: the program's work in a
//                          frame and the time between frames, in ms (count, mean, median,
//                          95th percentile, largest)
//   dovrenna_save_preference(KEY, VALUE, WAIT)
//                          sets the whole-number preference KEY and saves the
//                          preferences at once, as a scene change does (WAIT: and waits
//                          until the file is written, as quitting does): 1 when saved
// The texts live until the next call.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* dovrenna_state() {
  static std::string state;
  Page& page = ThePage();
  if (!page.run) return "{}";
  engine::World& world = page.run->world();
  const engine::Vector2 screen = world.backend().ScreenSize();
  state = nlohmann::json{{"scene", world.scenes().activeScene().name},
                         {"time", world.time().time()},
                         {"paused", world.applicationPaused()},
                         {"online", page.run->services().device().networkReachable()},
                         {"screen", {screen.x, screen.y}}}
              .dump();
  return state.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dovrenna_where(const char* objectName) {
  static std::string where;
  where.clear();
  Page& page = ThePage();
  if (!page.run || !objectName) return where.c_str();
  engine::World& world = page.run->world();
  engine::GameObject* object = world.Find(objectName);
  if (!object) return where.c_str();
  const auto point = backend::ScreenPointOf(world, *object);
  if (!point) return where.c_str();
  const engine::Vector2 screen = world.backend().ScreenSize();
  where = std::to_string(point->x) + " " + std::to_string(point->y) + " " +
          std::to_string(screen.x) + " " + std::to_string(screen.y);
  return where.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dovrenna_text(const char* objectName) {
  static std::string words;
  words.clear();
  Page& page = ThePage();
  if (!page.run || !objectName) return words.c_str();
  if (engine::GameObject* object = page.run->world().Find(objectName))
    if (const auto* text = object->GetComponent<engine::Text>()) words = text->text;
  return words.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dovrenna_frame_times() {
  static std::string times;
  times = ThePage().frameTimes.Json().dump();
  return times.c_str();
}

EMSCRIPTEN_KEEPALIVE int dovrenna_save_preference(const char* key, int value, int wait) {
  Page& page = ThePage();
  if (!page.run || !key || !*key) return 0;
  auto& prefs = page.run->world().prefs();
  prefs.SetInt(key, value);
  return (wait ? prefs.Flush() : prefs.Save()) ? 1 : 0;
}

}  // extern "C"

int main() {
  Page& page = ThePage();
  auto query = app::ParseQuery(emscripten_run_script_string("location.search"), kProfiles);
  for (const auto& problem : query.problems) std::cerr << "dovrenna: " << problem << '\n';
  app::Options options = std::move(query.options);
  options.assets = kAssets;
  options.dataDir = kData;

  app::RegisterAllTypes(page.registry);
  int code = 0;
  try {
    page.resources = std::make_unique<engine::Resources>(options.assets);
    page.run = app::GameRun::Start(options, page.registry, *page.resources, std::cout, std::cerr,
                                   app::OpenWebWindow, code);
  } catch (const std::exception& e) {
    std::cerr << "dovrenna: " << e.what() << '\n';
    code = 2;
  }
  if (!page.run) {
    End(page, code);
    return code;
  }
  if (!web::WebBackend::Online()) {
    page.browserOnline = false;
    page.run->services().SetNetwork(false);
  }
  emscripten_set_main_loop_arg(&Frame, &page, 0, false);
  return 0;
}
