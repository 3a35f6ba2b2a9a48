// dovrenna in the browser: the same run as the native program's, shown in the page's canvas
// and stepped once for each frame the browser displays. Its options come from the address's
// query (?autoplay, ?trace, ?profile=NAME ..., app/options.h); trace lines go to the
// browser's console as the native program prints them, errors and warnings as errors.
#include <emscripten/emscripten.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/registry.h"
#include "app/run.h"
#include "app/web/page.h"
#include "app/web/web_window.h"
#include "platform/backend/headless.h"
#include "platform/web/web_backend.h"

namespace {

// The program's files in the page's file system: the assets and the profiles come packed
// with it; the data folder is the browser's persistent storage (platform/web/bridge.js).
constexpr const char* kAssets = "/assets";
constexpr const char* kProfiles = "/profiles";
constexpr const char* kData = "/data";

// The run is over: its last save, the data folder stored, and the page told (it shows the
// way back into the game).
void End(app::Page& page, int code) {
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

void Frame(void* pagePointer) {
  app::Page& page = *static_cast<app::Page*>(pagePointer);
  try {
    bool going = true;
    for (int frame = 0; going && frame < page.speed; ++frame) {
      page.drawing = frame == page.speed - 1;  // the browser shows the last one
      going = page.run->Step();
    }
    if (!going) End(page, 0);
  } catch (const std::exception& e) {
    // Component failures are caught by the engine; this is the engine itself failing.
    std::cerr << "dovrenna: the run stopped on an unexpected error: " << e.what() << '\n';
    End(page, 1);
  }
}

}  // namespace

app::Page& app::Page::Current() {
  static Page page;
  return page;
}

int main() {
  app::Page& page = app::Page::Current();
  auto query = app::ParseQuery(emscripten_run_script_string("location.search"), kProfiles);
  for (const auto& problem : query.problems) std::cerr << "dovrenna: " << problem << '\n';
  app::Options options = std::move(query.options);
  page.speed = query.speed;
  options.assets = kAssets;
  options.dataDir = kData;

  app::RegisterAllTypes(page.registry);
  int code = 0;
  try {
    page.resources = std::make_unique<engine::Resources>(options.assets);
    // The walkthroughs play on the headless backend's frame step, as --autoplay does: each
    // frame counts 1/60 s whatever it takes, so a slow machine plays them the same.
    const double step = options.autoplay ? backend::HeadlessBackend().frameSeconds() : 0.0;
    const app::WindowOpener open = [step, &page](app::WindowRequest request, std::string& problem) {
      if (request.frameSeconds == 0) request.frameSeconds = step;
      return app::OpenWebWindow(
          std::move(request), [&page] { return page.drawing; }, problem);
    };
    page.run = app::GameRun::Open(options, page.registry, *page.resources, std::cout, std::cerr,
                                  code, open, {}, {}, &page.driver);
  } catch (const std::exception& e) {
    std::cerr << "dovrenna: " << e.what() << '\n';
    code = 2;
  }
  if (!page.run) {
    End(page, code);
    return code;
  }
  emscripten_set_main_loop_arg(&Frame, &page, 0, false);
  return 0;
}
