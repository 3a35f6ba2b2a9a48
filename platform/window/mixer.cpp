// The clip cache and the mixer's streams.
#include "platform/window/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <variant>

#include "platform/engine/math.h"
#include "platform/engine/resources.h"

namespace window {

namespace {

// Turns the engine's sound descriptions into samples and mixes the sounds in play into the
// device's buffer. CollectVoices pairs what the engine plays with samples from the clip cache,
// Mixer::Update matches those voices to running streams by id, and Mixer::Mix reads the streams to
// add up the output. Update and Mix may run on different threads, so the streams, the pause flag
// and the limiter's state are touched only under the mixer's mutex.
constexpr double kResyncSeconds = 0.25;

// Joins several lambdas into one callable, so std::visit picks the branch by the type the variant
// holds.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Spelled out for the compilers that do not deduce an aggregate's arguments yet.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

namespace {

// Touches no cache state, as it may run on a thread of its own; failures leave as exceptions for
// the caller to log. The SoundFile branch wins over the generic one because a non-template
// overload is preferred on an equal match.
ClipSamples Make(const nlohmann::json& source, const std::filesystem::path& root) {
  return std::visit(Overloaded{[&](const engine::SoundFile& file) {
                                 return engine::LoadWav(engine::FileInside(root, file.path));
                               },
                               [](const auto& generated) { return engine::Synthesize(generated); }},
                    engine::ParseSound(source));
}

}  // namespace

// Entries are keyed by the clip's address, and a std::map never moves its nodes, so the returned
// reference stays good while others are added. The entry goes in before anything can fail: a clip
// that failed is found again as silence, not retried or warned about each frame.
ClipCache::Entry& ClipCache::Find(const engine::AudioClip& clip, engine::Log& log) {
  if (auto it = clips_.find(&clip); it != clips_.end()) return it->second;
  Entry& entry = clips_[&clip];
  entry.samples = silence_;
  if (!clip.problem.empty()) return entry;
  if (clip.length > kMakeAsideSeconds) {
    try {
      // std::async copies the source and the root, so the thread holds no reference to the clip or
      // the cache.
      entry.making = std::async(std::launch::async, Make, clip.source, root_);
      return entry;
    } catch (const std::system_error&) {
      // No thread to be had (a browser without them): made here after all.
    }
  }
  try {
    entry.samples = std::make_shared<const ClipSamples>(Make(clip.source, root_));
  } catch (const std::exception& e) {
    log.Warning("sound \"" + clip.name + "\": " + e.what() + "; it stays silent");
  }
  return entry;
}

// get() empties the future even when it rethrows the thread's exception, so a clip is collected
// once and warned about at most once. After a failure the entry keeps its silence.
void ClipCache::Collect(const engine::AudioClip& clip, Entry& entry, engine::Log& log) {
  try {
    entry.samples = std::make_shared<const ClipSamples>(entry.making.get());
  } catch (const std::exception& e) {
    log.Warning("sound \"" + clip.name + "\": " + e.what() + "; it stays silent");
  }
}

std::shared_ptr<const ClipSamples> ClipCache::Of(const engine::AudioClip& clip, engine::Log& log) {
  Entry& entry = Find(clip, log);
  // A wait of zero seconds only asks whether the thread is done, so a frame is never held up here.
  if (entry.making.valid() &&
      entry.making.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    Collect(clip, entry, log);
  return entry.samples;
}

std::shared_ptr<const ClipSamples> ClipCache::Ready(const engine::AudioClip& clip,
                                                    engine::Log& log) {
  Entry& entry = Find(clip, log);
  // Collect's get() blocks until the samples are made.
  if (entry.making.valid()) Collect(clip, entry, log);
  return entry.samples;
}

// Builds the new stream list beside the old one, moving over the streams that go on, then swaps it
// in, all under the lock so that Mix never sees half of it.
void Mixer::Update(const std::vector<Voice>& voices, bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
  std::vector<Stream> next;
  next.reserve(voices.size() + streams_.size());
  std::vector<bool> kept(streams_.size(), false);
  for (const auto& v : voices) {
    if (!v.clip) continue;
    const double enginePosition = v.time * kMixRate;
    auto it = std::find_if(streams_.begin(), streams_.end(),
                           [&](const Stream& s) { return s.voice.id == v.id; });
    if (it == streams_.end()) {
      // The gain starts at the full volume, not 0, so a sound's attack is not softened by a ramp.
      next.push_back({v, enginePosition, v.volume, false, false});
      continue;
    }
    kept[static_cast<std::size_t>(it - streams_.begin())] = true;
    Stream s = std::move(*it);
    // An id listed again before its fade was mixed simply carries on.
    s.stopping = false;
    const double frames = static_cast<double>(v.clip->frames());
    if (v.loop && frames > 0) s.position = std::fmod(s.position, frames);
    double drift = std::abs(s.position - enginePosition);
    // In a loop of 1000 frames, a stream at 990 and an engine at 10 are 980 apart one way but 20
    // across the wrap, so no jump is made.
    if (v.loop && frames > 0) drift = std::min(drift, frames - drift);  // across the wrap
    if (drift > kResyncSeconds * kMixRate) {
      s.position = enginePosition;
      s.ended = false;
    }
    // This also takes the voice's current samples: a clip that was still being made swaps its
    // empty samples for the real ones here.
    s.voice = v;
    next.push_back(std::move(s));
  }
  // What is no longer listed fades out over the next buffer rather than stopping dead.
  for (std::size_t i = 0; i < streams_.size(); ++i)
    if (!kept[i] && !streams_[i].ended && streams_[i].gain > 0) {
      Stream s = std::move(streams_[i]);
      // Mix ramps the gain to the volume of 0 within one buffer, then drops the stream. While
      // paused, the fade waits.
      s.stopping = true;
      s.voice.volume = 0;
      next.push_back(std::move(s));
    }
  streams_ = std::move(next);
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kMixChannels, 0.0f);
  std::lock_guard lock(mutex_);
  // The buffer is already cleared, so a pause gives silence and leaves positions and gains alone.
  if (paused_) return;
  for (auto& s : streams_) {
    const auto& clip = *s.voice.clip;
    const auto length = static_cast<double>(clip.frames());
    const float target = engine::math::Clamp01(s.voice.volume);
    const float from = s.gain;
    s.gain = target;
    if (s.ended || length <= 0) {
      // A stream with nothing to play has nothing to fade, so a stopping one is marked ended for
      // removal below.
      s.ended = s.ended || s.stopping;
      continue;
    }
    if (s.stopping) s.ended = true;  // after this buffer's fade
    // Frames of the clip per output frame: 2 plays an octave up, and zero or less holds the
    // position still.
    const double step = s.voice.pitch > 0 ? s.voice.pitch : 0;
    for (int i = 0; i < frames; ++i) {
      if (s.position >= length) {
        if (!s.voice.loop) {
          s.ended = true;
          break;
        }
        s.position = std::fmod(s.position, length);
      }
      // Linear interpolation between the two frames around the position.
      const auto k = static_cast<std::size_t>(s.position);
      // The last frame blends into the first in a loop and into itself otherwise, so the read
      // stays inside the samples.
      const auto k1 = k + 1 < clip.frames() ? k + 1 : (s.voice.loop ? 0 : k);
      const auto t = static_cast<float>(s.position - static_cast<double>(k));
      // Reaches the target exactly on the buffer's last frame: from 0 to 1 over 4 frames gives
      // 0.25, 0.5, 0.75, 1.
      const float gain = from + (target - from) * static_cast<float>(i + 1) / frames;
      for (int c = 0; c < kMixChannels; ++c) {
        const float a = clip.samples[k * kMixChannels + c];
        const float b = clip.samples[k1 * kMixChannels + c];
        out[i * kMixChannels + c] += (a + (b - a) * t) * gain;
      }
      s.position += step;
    }
  }
  // A sound that ended by itself stays while it is listed; removed, it would look like a new id at
  // the next Update.
  std::erase_if(streams_, [](const Stream& s) { return s.stopping && s.ended; });
  if (!limit_) return;
  // The limiter: the gain drops at once to keep a frame under the limit, and recovers
  // smoothly.
  const float recover = 1 - static_cast<float>(std::exp(-1 / (kLimiterRelease * kMixRate)));
  for (int i = 0; i < frames; ++i) {
    float* frame = out + static_cast<std::ptrdiff_t>(i) * kMixChannels;
    float peak = 0;
    for (int c = 0; c < kMixChannels; ++c) peak = std::max(peak, std::abs(frame[c]));
    limiterGain_ += (1 - limiterGain_) * recover;
    // A peak of 1.78 at gain 1 sets the gain to 0.89 / 1.78 = 0.5. Both channels share it, which
    // keeps the stereo balance.
    if (peak * limiterGain_ > kLimit) limiterGain_ = kLimit / peak;
    for (int c = 0; c < kMixChannels; ++c)
      frame[c] = std::clamp(frame[c] * limiterGain_, -1.0f, 1.0f);
  }
}

// Moves the streams on just as the device would: 2500 frames are mixed as 1024, 1024 and 452. Zero
// or fewer frames give an empty result.
std::vector<float> Mixer::Render(int frames) {
  std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * kMixChannels);
  for (int done = 0; done < frames; done += kMixBufferFrames)
    Mix(out.data() + static_cast<std::ptrdiff_t>(done) * kMixChannels,
        std::min(kMixBufferFrames, frames - done));
  return out;
}

void Mixer::SetLimiter(bool on) {
  std::lock_guard lock(mutex_);
  limit_ = on;
  // Starts afresh, so no earlier turning down carries over.
  limiterGain_ = 1;
}

std::size_t Mixer::streamCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(streams_.begin(), streams_.end(), [](const Stream& s) { return !s.stopping; }));
}

// Asking the cache again every frame is what picks up a long clip once its thread is done.
void CollectVoices(const std::vector<engine::Audio::Voice>& playing, ClipCache& clips,
                   engine::Log& log, std::vector<Mixer::Voice>& out) {
  out.clear();
  for (const auto& v : playing) {
    if (!v.clip) continue;
    out.push_back({v.id, clips.Of(*v.clip, log), v.time, v.volume, v.pitch, v.loop});
  }
}

}  // namespace window
