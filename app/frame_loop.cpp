// The frame loop of a run.
#include "app/frame_loop.h"

#include <cstdio>
#include <limits>

#include "platform/engine/scene.h"

namespace app {

namespace {

// Game-time limits are met within this slack (the virtual clock sums 1/60 s steps).
constexpr double kTimeSlack = 1e-6;

}  // namespace

std::string Fixed2(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

// Without a game-time limit the real-time limit is infinite, so it can never be exceeded. The
// subscription is made before the first scene is asked for, so that the drivers hear of that
// arrival too, and every driver has begun by then.
FrameLoop::FrameLoop(FrameContext context, std::vector<FrameDriver*> drivers, FrameLimits limits)
    : context_(context),
      drivers_(std::move(drivers)),
      limits_(limits),
      realLimit_(limits.seconds ? backend::StoppedTimeLimit(*limits.seconds)
                                : std::numeric_limits<double>::infinity()) {
  arrivals_ = context_.world.scenes().OnActiveSceneChanged(
      [this](const engine::SceneInfo&, const engine::SceneInfo& next) {
        for (FrameDriver* driver : drivers_) driver->Arrived(context_, next.name);
      });
  for (FrameDriver* driver : drivers_) driver->Begin(context_);
  context_.world.scenes().LoadScene(0);
}

bool FrameLoop::Step() {
  if (over()) return false;
  engine::World& world = context_.world;
  // Checked before the frame is played, so a limit of 0 frames ends the run well without playing
  // one.
  if (world.quitRequested() || (limits_.frames && frames_ >= *limits_.frames)) {
    Finish(RunEnd::Well());
    return false;
  }
  for (FrameDriver* driver : drivers_)
    if (auto end = driver->BeforeFrame(context_)) {
      Finish(std::move(*end));
      return false;
    }
  world.Frame();
  ++frames_;
  // The first driver to end the run keeps those still to be asked from seeing this frame's
  // AfterFrame; their End is called all the same.
  for (auto it = drivers_.rbegin(); it != drivers_.rend(); ++it)
    if (auto end = (*it)->AfterFrame(context_)) {
      Finish(std::move(*end));
      return false;
    }
  if (frames_ == 1 && !world.scenes().activeScene().valid()) {
    Finish(RunEnd::Failed("the first scene, " + world.scenes().buildList().front() +
                          ", could not be loaded (see the errors above)"));
    return false;
  }
  if (limits_.seconds) {
    // Sixty steps of 1/60 s may sum to a hair under 1; without the slack, a limit of 1 s could
    // take one frame more.
    if (world.time().time() + kTimeSlack >= *limits_.seconds) {
      Finish(RunEnd::Well());
      return false;
    }
    if (world.time().realtimeSinceStartup() > realLimit_) {
      Finish(RunEnd::Failed("game time stands still: " + Fixed2(world.time().time()) + " of " +
                            Fixed2(*limits_.seconds) + " game seconds passed in " +
                            Fixed2(world.time().realtimeSinceStartup()) + " real seconds"));
      return false;
    }
  }
  return true;
}

void FrameLoop::Stop() {
  if (!over()) Finish(RunEnd::Well());
}

// end_ is set before the drivers' End runs, so over() is already true for them and a Stop from
// there does nothing. Arrivals are cut off first, so no driver hears of a scene after its End. A
// problem reported by End turns a good run into code 1.
void FrameLoop::Finish(RunEnd end) {
  if (end.code != 0) problems_.push_back(end.message);
  end_ = std::move(end);
  arrivals_.Reset();
  for (auto it = drivers_.rbegin(); it != drivers_.rend(); ++it)
    if (auto problem = (*it)->End(context_); !problem.empty()) {
      problems_.push_back(std::move(problem));
      if (end_->code == 0) end_->code = 1;
    }
}

}  // namespace app
