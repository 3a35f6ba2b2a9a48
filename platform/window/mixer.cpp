// The clip cache and the mixer's streams.
#include "platform/window/mixer.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/engine/math.h"
#include "platform/engine/resources.h"

namespace window {

namespace {

constexpr double kResyncSeconds = 0.25;

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

std::shared_ptr<const ClipSamples> ClipCache::Of(const engine::AudioClip& clip, engine::Log& log) {
  if (auto it = clips_.find(&clip); it != clips_.end()) return it->second;
  auto samples = std::make_shared<ClipSamples>();
  if (clip.problem.empty()) {
    try {
      *samples = std::visit(
          Overloaded{[&](const engine::SoundFile& file) {
                       return engine::LoadWav(engine::FileInside(root_, file.path));
                     },
                     [](const auto& generated) { return engine::Synthesize(generated); }},
          engine::ParseSound(clip.source));
    } catch (const std::exception& e) {
      log.Warning("sound \"" + clip.name + "\": " + e.what() + "; it stays silent");
      samples->samples.clear();
    }
  }
  return clips_.emplace(&clip, std::move(samples)).first->second;
}

void Mixer::Update(const std::vector<Voice>& voices, bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
  std::vector<Stream> next;
  next.reserve(voices.size());
  for (const auto& v : voices) {
    if (!v.clip) continue;
    const double enginePosition = v.time * kMixRate;
    auto it = std::find_if(streams_.begin(), streams_.end(),
                           [&](const Stream& s) { return s.voice.id == v.id; });
    if (it == streams_.end()) {
      next.push_back({v, enginePosition, v.volume, false});
      continue;
    }
    Stream s = std::move(*it);
    const double frames = static_cast<double>(v.clip->frames());
    if (v.loop && frames > 0) s.position = std::fmod(s.position, frames);
    double drift = std::abs(s.position - enginePosition);
    if (v.loop && frames > 0) drift = std::min(drift, frames - drift);  // across the wrap
    if (drift > kResyncSeconds * kMixRate) {
      s.position = enginePosition;
      s.ended = false;
    }
    s.voice = v;
    next.push_back(std::move(s));
  }
  streams_ = std::move(next);
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kMixChannels, 0.0f);
  std::lock_guard lock(mutex_);
  if (paused_) return;
  for (auto& s : streams_) {
    const auto& clip = *s.voice.clip;
    const auto length = static_cast<double>(clip.frames());
    const float target = engine::math::Clamp01(s.voice.volume);
    const float from = s.gain;
    s.gain = target;
    if (s.ended || length <= 0) continue;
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
      const auto k1 = k + 1 < clip.frames() ? k + 1 : (s.voice.loop ? 0 : k);
      const auto t = static_cast<float>(s.position - static_cast<double>(k));
      const float gain = from + (target - from) * static_cast<float>(i + 1) / frames;
      for (int c = 0; c < kMixChannels; ++c) {
        const float a = clip.samples[k * kMixChannels + c];
        const float b = clip.samples[k1 * kMixChannels + c];
        out[i * kMixChannels + c] += (a + (b - a) * t) * gain;
      }
      s.position += step;
    }
  }
  for (int i = 0; i < frames * kMixChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::vector<float> Mixer::Render(int frames) {
  std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * kMixChannels);
  for (int done = 0; done < frames; done += kMixBufferFrames)
    Mix(out.data() + static_cast<std::ptrdiff_t>(done) * kMixChannels,
        std::min(kMixBufferFrames, frames - done));
  return out;
}

std::size_t Mixer::streamCount() const {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

void CollectVoices(const std::vector<engine::Audio::Voice>& playing, ClipCache& clips,
                   engine::Log& log, std::vector<Mixer::Voice>& out) {
  out.clear();
  for (const auto& v : playing) {
    if (!v.clip) continue;
    out.push_back({v.id, clips.Of(*v.clip, log), v.time, v.volume, v.pitch, v.loop});
  }
}

}  // namespace window
