// The page's one run of the game: what main starts, the frame callback steps and the page's
// tests ask about (app/web/probes.cpp).
#pragma once

#include <memory>

#include "app/run.h"
#include "app/web/page_driver.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"

namespace app {

struct Page {
  engine::Registry registry;
  std::unique_ptr<engine::Resources> resources;
  PageDriver driver;  // outlives the run, which calls it
  std::unique_ptr<GameRun> run;
  int speed = 1;        // frames played for each frame the browser shows (?speed with ?autoplay)
  bool drawing = true;  // the frame being played is drawn

  // For the life of the page: the browser calls the frame callback after main has returned.
  static Page& Current();
};

}  // namespace app
