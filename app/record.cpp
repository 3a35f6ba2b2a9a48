// Recording a play: the frames' input turned into script steps, written as they come.
#include "app/record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include "platform/engine/backend.h"
#include "platform/engine/input.h"
#include "platform/engine/number_text.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"

namespace app {

namespace {

// Turns what each frame got into JSON script steps, keeping the output a complete array after
// every successful write. Open creates the file and its Recorder. BeforeFrame must then run ahead
// of each frame, because AfterFrame measures elapsed time from the clock readings it stores.
// AfterFrame compares fingers and back key with the previous frame's, and only differences become
// steps. Steps gather in fresh_, while the time since the last one stays in waits_, which Write
// puts out again each frame until a step or Finish fixes it.
std::string SystemError(int code) {
  return std::error_code(code, std::generic_category()).message();
}

// A coordinate in the shortest text that reads back as the same float, so a replay on a
// screen of the reference size presses the very pixel the frame got.
std::string Coordinate(float v) {
  return engine::ShortestText(v);
}

// Seconds to a ten-millionth: far inside the script player's slack, far below a frame.
std::string Seconds(double seconds) {
  return engine::ShortestText(std::round(seconds * 1e7) / 1e7);
}

std::string PointStep(const char* kind, engine::Vector2 at, int finger) {
  return std::string("{\"") + kind + "\": [" + Coordinate(at.x) + ", " + Coordinate(at.y) +
         "], \"finger\": " + std::to_string(finger) + "}";
}

// Writes at an absolute offset, so the descriptor's own position plays no part. A short write
// continues after the bytes already taken, and an interrupted call is retried. A result of zero
// counts as failure, since retrying it could loop forever.
bool WriteAll(int fd, const std::string& text, std::size_t offset, std::string& why) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? SystemError(errno) : "nothing could be written";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::unique_ptr<Recorder> Recorder::Open(const std::filesystem::path& file,
                                         engine::Vector2 reference, bool networkReachable,
                                         std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    why = "it is a folder";
    return nullptr;
  }
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = SystemError(errno);
    return nullptr;
  }
  // From here the recorder owns fd: if the first write fails, returning null destroys it, and its
  // destructor closes the descriptor.
  auto recorder = std::make_unique<Recorder>(Key{}, file, fd, reference, networkReachable);
  recorder->Write();
  if (!recorder->problem_.empty()) {
    why = recorder->problem_;
    return nullptr;
  }
  return recorder;
}

Recorder::Recorder(Key, std::filesystem::path file, int fd, engine::Vector2 reference,
                   bool networkReachable)
    : file_(std::move(file)), fd_(fd), reference_(reference), reachable_(networkReachable) {
  // The opening bracket is committed text and the closing one belongs to the tail, so a recording
  // without steps reads "[", newline, "]".
  fresh_.push_back('[');
}

Recorder::~Recorder() {
  // The result is dropped here, so a caller that wants to report a failure must call Finish
  // itself.
  Finish();
}

void Recorder::BeforeFrame(engine::World& world, bool networkReachable) {
  if (finished_) return;
  if (networkReachable != reachable_) {
    reachable_ = networkReachable;
    Step(std::string("{\"network\": ") + (reachable_ ? "true" : "false") + "}");
  }
  if (world.applicationPaused() != background_) {
    background_ = world.applicationPaused();
    Step(std::string("{\"background\": ") + (background_ ? "true" : "false") + "}");
  }
  gameBefore_ = world.time().time();
  realBefore_ = world.time().realtimeSinceStartup();
}

void Recorder::AfterFrame(engine::World& world) {
  if (finished_) return;
  const engine::Input& input = world.input();
  const engine::Vector2 screen = world.backend().ScreenSize();
  const auto reference = [&](engine::Vector2 p) {
    const auto axis = [](float v, float to, float from) {
      // With a reference width of 1920 and a screen of 1280, x = 320 becomes 480. An empty screen
      // gives 0 instead of a division by zero.
      const double scaled = from > 0 ? static_cast<double>(v) * to / from : 0.0;
      return static_cast<float>(std::clamp(scaled, 0.0, static_cast<double>(to)));
    };
    return engine::Vector2{axis(p.x, reference_.x, screen.x), axis(p.y, reference_.y, screen.y)};
  };

  // The fingers the frame found down, in the order they went down.
  std::vector<Finger> now;
  for (const auto& touch : input.touches())
    if (touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled)
      now.push_back({touch.fingerId, reference(touch.position)});
  // A finger that has ended or been canceled is missing from `now`, which is what produces its
  // release. Releases are written ahead of this frame's presses and moves.
  for (const auto& before : fingers_)
    if (std::none_of(now.begin(), now.end(), [&](const Finger& f) { return f.id == before.id; }))
      Step("{\"release\": " + std::to_string(before.id) + "}");
  for (const auto& finger : now) {
    const auto before = std::find_if(fingers_.begin(), fingers_.end(),
                                     [&](const Finger& f) { return f.id == finger.id; });
    if (before == fingers_.end())
      Step(PointStep("press", finger.at, finger.id));
    else if (!(before->at == finger.at))
      Step(PointStep("move", finger.at, finger.id));
  }
  fingers_ = std::move(now);
  if (const bool back = input.GetKey(engine::KeyCode::Escape); back != backDown_) {
    backDown_ = back;
    Step(std::string("{\"back_down\": ") + (back ? "true" : "false") + "}");
  }

  // The frame's time: game seconds while the game's clock kept pace with the real one, real
  // seconds while it stood still or ran slow (the exit panel's pause), so that both replay
  // as the same number of frames.
  const engine::Time& time = world.time();
  const bool game = time.deltaTime() > 0 && time.deltaTime() == time.unscaledDeltaTime();
  const double seconds =
      game ? time.time() - gameBefore_ : time.realtimeSinceStartup() - realBefore_;
  // Consecutive frames of one kind share an entry: 30 game frames of 1/60 s make a single wait of
  // 0.5, and a pause after them starts a wait_real.
  if (waits_.empty() || waits_.back().game != game) waits_.push_back({game, 0});
  waits_.back().seconds += seconds;
  Write();
}

void Recorder::Step(const std::string& json) {
  CloseWaits();
  fresh_ += (steps_++ == 0 ? "\n  " : ",\n  ") + json;
}

void Recorder::CloseWaits() {
  for (const auto& wait : waits_)
    fresh_ += (steps_++ == 0 ? "\n  " : ",\n  ") + std::string("{\"") +
              (wait.game ? "wait" : "wait_real") + "\": " + Seconds(wait.seconds) + "}";
  waits_.clear();
}

void Recorder::Write() {
  if (fd_ < 0 || !problem_.empty()) return;
  std::string tail;
  // Counts on a copy, because the pending waits are not committed and must not affect the comma of
  // the next real step.
  std::size_t count = steps_;
  for (const auto& wait : waits_)
    tail += (count++ == 0 ? "\n  " : ",\n  ") + std::string("{\"") +
            (wait.game ? "wait" : "wait_real") + "\": " + Seconds(wait.seconds) + "}";
  tail += "\n]\n";
  const std::string text = fresh_ + tail;
  std::string why;
  // Starts at committed_, so the new steps overwrite the previous tail.
  if (!WriteAll(fd_, text, committed_, why)) {
    problem_ = "the recording " + file_.string() + " cannot be written: " + why;
    return;
  }
  committed_ += fresh_.size();
  fresh_.clear();
  const std::size_t size = committed_ + tail.size();
  // The text can shrink: a wait growing from 0.0333333 to 0.05 is five bytes shorter. Without the
  // cut, remains of the old tail would follow the closing bracket.
  if (size < fileSize_ && ::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    problem_ = "the recording " + file_.string() + " cannot be written: " + SystemError(errno);
    return;
  }
  fileSize_ = size;
}

std::string Recorder::Finish() {
  if (finished_) return problem_;
  finished_ = true;
  // What is still held is let go, so the replay ends with nothing down, as the window does.
  for (const auto& finger : fingers_) Step("{\"release\": " + std::to_string(finger.id) + "}");
  if (backDown_) Step("{\"back_down\": false}");
  fingers_.clear();
  // Needed when nothing was held, as no Step call has then committed the last wait.
  CloseWaits();
  Write();
  if (fd_ >= 0) {
    if (problem_.empty() && ::fsync(fd_) != 0)
      problem_ = "the recording " + file_.string() + " cannot be written: " + SystemError(errno);
    ::close(fd_);
    fd_ = -1;
  }
  return problem_;
}

}  // namespace app
