// The sound mixer: the engine lists what is sounding each frame (Audio::Playing); the mixer
// keeps one stream per playing id and mixes them in the audio device's callback thread. Each
// clip is made once into the mixing format by the engine (platform/engine/sound.h): WAV files
// decoded and converted, tones, notes and sweeps synthesised.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/sound.h"

namespace engine {
struct AudioClip;
}

namespace window {

// The device plays the clips' own format.
constexpr int kMixRate = engine::kClipRate;          // frames per second
constexpr int kMixChannels = engine::kClipChannels;  // interleaved left, right
constexpr int kMixBufferFrames = 1024;               // what the device asks for at a time
using ClipSamples = engine::ClipSamples;

// Decoded clips by clip, made on first use; a clip that cannot be decoded is one warning and
// stays silent (a clip the loader refused stays silent without one: the loader said it).
// Sound files are read from inside the asset folder only. A long clip (a tune) is made on a
// thread of its own, so no frame waits for it: until it is ready its samples are empty, which
// the mixer holds silent in its place, and a later call gives them. The cache waits for the
// clips still being made when it goes.
class ClipCache {
 public:
  // Clips that sound longer than this are made aside (a short one is made at once).
  static constexpr double kMakeAsideSeconds = 1;

  explicit ClipCache(std::filesystem::path assetRoot) : root_(std::move(assetRoot)) {}
  std::shared_ptr<const ClipSamples> Of(const engine::AudioClip& clip, engine::Log& log);
  // The same, waiting for a clip being made.
  std::shared_ptr<const ClipSamples> Ready(const engine::AudioClip& clip, engine::Log& log);

 private:
  struct Entry {
    std::shared_ptr<const ClipSamples> samples;
    std::future<ClipSamples> making;  // valid while the clip is made aside
  };
  Entry& Find(const engine::AudioClip& clip, engine::Log& log);
  void Collect(const engine::AudioClip& clip, Entry& entry, engine::Log& log);

  std::filesystem::path root_;
  std::shared_ptr<const ClipSamples> silence_ = std::make_shared<ClipSamples>();
  std::map<const engine::AudioClip*, Entry> clips_;
};

class Mixer {
 public:
  // One sound to play, as the main thread hands it over.
  struct Voice {
    std::uint64_t id = 0;
    std::shared_ptr<const ClipSamples> clip;
    double time = 0;  // seconds into the clip, as the engine has it
    float volume = 1;
    float pitch = 1;
    bool loop = false;
  };

  // Main thread, once a frame: the sounds in play now. A new id starts at its time; a known
  // one keeps its own place (jumping to the engine's only when they drift apart by more than
  // a quarter second) and takes the new volume, pitch and loop; ids no longer listed fade out
  // over the next buffer and stop (so a sound cut short, or music left behind, never clicks).
  // While `paused` nothing moves on and nothing is heard; places are kept.
  void Update(const std::vector<Voice>& voices, bool paused);
  // Audio thread: adds every stream into `out` (interleaved stereo, `frames` frames),
  // which it first clears. Where the sum would pass kLimit the whole mix is turned down at
  // once and comes back up over kLimiterRelease, so sounds that meet never clip.
  void Mix(float* out, int frames);
  static constexpr float kLimit = 0.89f;          // -1 dBFS
  static constexpr double kLimiterRelease = 0.1;  // seconds
  // Off, the mix is left as summed, past full scale too: for measuring what the sounds
  // themselves reach. On from the start.
  void SetLimiter(bool on);
  std::size_t streamCount() const;  // the sounds in play, not those fading out
  // `frames` frames of what the streams give, mixed offline in the device's buffer size as
  // the audio thread would hear them (levels of the shipped sounds are measured this way).
  std::vector<float> Render(int frames);

 private:
  struct Stream {
    Voice voice;
    double position = 0;  // frames into the clip
    float gain = 0;       // volume heard in the last buffer, ramped towards voice.volume
    bool ended = false;
    bool stopping = false;  // no longer listed: fading out
  };
  mutable std::mutex mutex_;
  std::vector<Stream> streams_;
  bool paused_ = false;
  bool limit_ = true;
  float limiterGain_ = 1;
};

// Mixer voices for what the engine plays now.
void CollectVoices(const std::vector<engine::Audio::Voice>& playing, ClipCache& clips,
                   engine::Log& log, std::vector<Mixer::Voice>& out);

}  // namespace window
