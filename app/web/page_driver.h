// What the page adds to a run, as one of its frame drivers:
//   - the browser's network is the simulated device's: it goes and comes back with it;
//   - an address the game opens (past the grown-ups' gate, and one the OS bridge accepts)
//     becomes a new tab of the browser, opened in the frame of the tap that asked for it,
//     while the browser still counts the tap as the player's gesture;
//   - each scene's frame times are kept for the benchmark (bench/web_bench.py): the work of
//     a frame (the world's frame and the drivers after it) and the time from one frame to the
//     next, which is what the browser managed, its drawing included.
// It also holds the world of the run going on, for what the page's tests ask (app/web/probes).
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_loop.h"

namespace services {
class OsBridge;
}

namespace app {

class PageDriver final : public FrameDriver {
 public:
  PageDriver();
  ~PageDriver() override;
  PageDriver(const PageDriver&) = delete;
  PageDriver& operator=(const PageDriver&) = delete;

  void Begin(FrameContext& frame) override;
  void Arrived(FrameContext& frame, const std::string& scene) override;
  std::optional<RunEnd> BeforeFrame(FrameContext& frame) override;
  std::optional<RunEnd> AfterFrame(FrameContext& frame) override;
  std::string End(FrameContext& frame) override;

  // The run's world while it goes on; null before and after.
  engine::World* world() const { return world_; }
  // Each scene's frames so far: "work" and "interval", each with its count, mean, median,
  // 95th percentile and largest, in ms.
  nlohmann::json FrameTimes() const;

 private:
  class TabOpener;

  engine::World* world_ = nullptr;
  std::unique_ptr<TabOpener> tabs_;
  bool browserOnline_ = true;  // as last seen
  std::string scene_;
  double frameStart_ = -1, lastStart_ = -1;  // ms
  // A scene keeps its newest frames only, so a long play does not grow the page.
  std::map<std::string, std::vector<float>> work_, interval_;
};

}  // namespace app
