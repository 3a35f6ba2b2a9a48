// Recording a play as a script (--record): what the run's frames got from the player's hands
// (fingers with their paths, the back key) and the program's switches (the network, trips to
// the background), written as the script player's low-level steps with the waits between
// them, so that `--headless --script` gives the same input in the same frames.
//
// The file is a whole script after every frame: each step is written as it happens and the
// wait since the last one is rewritten in place at the end, flushed to the system each time,
// so a crash of the game loses at most the frame it crashed in, and the script still reads.
// Closing the recording also flushes it to disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace engine {
class World;
}

namespace app {

class Recorder {
 public:
  // Creates (or empties) `file` and writes an empty script into it; null, with the reason in
  // `why`, when it cannot be written. Points are written in pixels of `reference`, the
  // project's screen size; `networkReachable` is the device's reachability before the first
  // frame.
  static std::unique_ptr<Recorder> Open(const std::filesystem::path& file,
                                        engine::Vector2 reference, bool networkReachable,
                                        std::string& why);
  // Only Open makes one (the key is its own).
  class Key {
    friend class Recorder;
    Key() = default;
  };
  Recorder(Key, std::filesystem::path file, int fd, engine::Vector2 reference,
           bool networkReachable);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Just before each frame, once whatever drives the game has set its input: the device's
  // reachability and the app's background state as the coming frame will find them.
  void BeforeFrame(engine::World& world, bool networkReachable);
  // Just after the frame: the fingers and the back key it got, and the time it took.
  void AfterFrame(engine::World& world);
  // Writes the last wait, lifts what is still held and flushes the file to disk; returns
  // what went wrong while recording, or an empty text. Later calls do nothing.
  std::string Finish();

  const std::filesystem::path& file() const { return file_; }

 private:
  struct Finger {
    int id = 0;
    engine::Vector2 at;  // reference-screen pixels
  };
  struct Wait {
    bool game = true;  // game seconds (time ran at its normal pace), else real seconds
    double seconds = 0;
  };

  // Adds a step; the waits pending before it are written first.
  void Step(const std::string& json);
  void CloseWaits();
  // Writes what is new since the last write, then the pending waits and the closing bracket.
  void Write();

  std::filesystem::path file_;
  int fd_ = -1;
  engine::Vector2 reference_;
  bool reachable_;
  bool background_ = false;
  bool backDown_ = false;
  std::vector<Finger> fingers_;  // held after the last frame
  std::vector<Wait> waits_;      // frames since the last step, in runs of one kind
  double gameBefore_ = 0, realBefore_ = 0;
  bool finished_ = false;

  // The file: the committed text (written once), then the tail (rewritten each time).
  std::string fresh_;  // committed text not yet on disk
  std::size_t committed_ = 0;
  std::size_t fileSize_ = 0;
  std::size_t steps_ = 0;
  std::string problem_;  // the first failed write
};

}  // namespace app
