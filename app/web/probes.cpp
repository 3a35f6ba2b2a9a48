// What a test of the page (tests/web) asks the game, through the page's script
// (platform/web/bridge.js). The texts returned live until the next call of the same probe.
//   dovrenna_state()       the run as JSON: the active scene, the game time, whether the app
//                          is in the background, whether the device is online, and the
//                          canvas's size in pixels ({} when no run is going)
//   dovrenna_where(NAME)   where the active object NAME is, as "x y width height": its
//                          point in the canvas's pixels (origin bottom-left) and the
//                          canvas's size; "" when there is no such object
//   dovrenna_text(NAME)    the words of the active object NAME's text ("" when none)
//   dovrenna_frame_times() each scene's frames so far, as JSON (app/web/page_driver.h)
//   dovrenna_save_preference(KEY, VALUE, WAIT)
//                          sets the whole-number preference KEY and saves the
//                          preferences at once, as a scene change does (WAIT: and waits
//                          until the file is written, as quitting does): 1 when saved
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/web/page.h"
#include "platform/backend/screen_point.h"
#include "platform/engine/backend.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/services/device.h"

namespace {

engine::World* World() {
  return app::Page::Current().driver.world();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* dovrenna_state() {
  static std::string state;
  engine::World* world = World();
  if (!world) return "{}";
  const engine::Vector2 screen = world->backend().ScreenSize();
  const auto* device = world->service<services::Device>();
  const bool online =
      device && device->InternetReachability() != services::NetworkReachability::NotReachable;
  state = nlohmann::json{{"scene", world->scenes().activeScene().name},
                         {"time", world->time().time()},
                         {"paused", world->applicationPaused()},
                         {"online", online},
                         {"screen", {screen.x, screen.y}}}
              .dump();
  return state.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dovrenna_where(const char* objectName) {
  static std::string where;
  where.clear();
  engine::World* world = World();
  if (!world || !objectName) return where.c_str();
  engine::GameObject* object = world->Find(objectName);
  if (!object) return where.c_str();
  const auto point = backend::ScreenPointOf(*world, *object);
  if (!point) return where.c_str();
  const engine::Vector2 screen = world->backend().ScreenSize();
  where = std::to_string(point->x) + " " + std::to_string(point->y) + " " +
          std::to_string(screen.x) + " " + std::to_string(screen.y);
  return where.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dovrenna_text(const char* objectName) {
  static std::string words;
  words.clear();
  engine::World* world = World();
  if (!world || !objectName) return words.c_str();
  if (engine::GameObject* object = world->Find(objectName))
    if (const auto* text = object->GetComponent<engine::Text>()) words = text->text;
  return words.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dovrenna_frame_times() {
  static std::string times;
  times = app::Page::Current().driver.FrameTimes().dump();
  return times.c_str();
}

EMSCRIPTEN_KEEPALIVE int dovrenna_save_preference(const char* key, int value, int wait) {
  engine::World* world = World();
  if (!world || !key || !*key) return 0;
  auto& prefs = world->prefs();
  prefs.SetInt(key, value);
  return (wait ? prefs.Flush() : prefs.Save()) ? 1 : 0;
}

}  // extern "C"
