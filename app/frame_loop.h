// A run's frames, one step at a time, and what drives them. The drivers are the hands on the
// game (a script, the walkthroughs, the monkey) and what watches it (the trace, the recorder);
// the loop calls each through FrameDriver, in the order given before every frame and in the
// reverse order after it. The loop's state is a value: the program steps it until the run is
// over; a page in a browser steps it once from each of its frame callbacks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/input_sink.h"
#include "platform/backend/script.h"
#include "platform/engine/world.h"

namespace app {

// What a run's frames play on.
struct FrameContext {
  engine::World& world;
  backend::InputSink& input;          // the coming frame's input
  const backend::ScriptHooks& hooks;  // the device's network switch
};

// A run that is over: well (code 0) or failed (1, with the reason).
struct RunEnd {
  int code = 0;
  std::string message;

  static RunEnd Well() { return {}; }
  static RunEnd Failed(std::string why) { return {1, std::move(why)}; }
};

// Seconds with two decimals, as the trace and the run's messages give them.
std::string Fixed2(double seconds);

class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // The run begins; its first scene is asked for next.
  virtual void Begin(FrameContext&) {}
  // A scene has become active, during a frame.
  virtual void Arrived(FrameContext&, const std::string& /*scene*/) {}
  // Before each frame, once the drivers before this one have been asked: sets the coming
  // frame's input, or ends the run.
  virtual std::optional<RunEnd> BeforeFrame(FrameContext&) { return std::nullopt; }
  // After each frame: ends the run, or not.
  virtual std::optional<RunEnd> AfterFrame(FrameContext&) { return std::nullopt; }
  // The run is over, whatever ended it: what went wrong at the end, or an empty text.
  virtual std::string End(FrameContext&) { return {}; }
};

// How long a run lasts at most; neither: until the game quits or a driver ends it.
struct FrameLimits {
  std::optional<long long> frames;
  std::optional<double> seconds;  // of game time; standing still too long fails the run
};

class FrameLoop {
 public:
  // Begins the run: every driver's Begin, then the first scene of the build list is asked for.
  // The drivers outlive the loop.
  FrameLoop(FrameContext context, std::vector<FrameDriver*> drivers, FrameLimits limits = {});
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  // Plays one frame, unless the run is over; returns whether it goes on. In one frame: each
  // driver's BeforeFrame, the world's frame, each driver's AfterFrame in the reverse order,
  // then the loop's own checks (the first scene loaded, the game-time limit).
  bool Step();
  // Ends the run well now (the page that plays it is closing).
  void Stop();

  bool over() const { return end_.has_value(); }
  // Once over: the exit code (0 or 1) and what went wrong, one text each (the end first,
  // then what the drivers' End said), for the program to print.
  int code() const { return end_ ? end_->code : 0; }
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  void Finish(RunEnd end);

  FrameContext context_;
  std::vector<FrameDriver*> drivers_;
  FrameLimits limits_;
  double realLimit_;  // real seconds the game-time limit may take
  long long frames_ = 0;
  std::optional<RunEnd> end_;
  std::vector<std::string> problems_;
  engine::Subscription arrivals_;
};

}  // namespace app
