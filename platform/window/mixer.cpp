// Clip decoding (tones, WAV files) and the mixer's streams.
#include "platform/window/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/engine/math.h"
#include "platform/engine/resources.h"

namespace window {

namespace {

constexpr double kResyncSeconds = 0.25;
constexpr double kFadeSeconds = 0.005;
constexpr double kMaxToneSeconds = 60;

double Member(const nlohmann::json& tone, const char* key, double fallback, double min,
              double max) {
  if (!tone.contains(key)) return fallback;
  const auto& v = tone[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min ||
      v.get<double>() > max)
    throw std::runtime_error(std::string("\"") + key + "\" of a tone is a number from " +
                             nlohmann::json(min).dump() + " to " + nlohmann::json(max).dump());
  return v.get<double>();
}

struct WavDeleter {
  void operator()(Uint8* p) const { SDL_FreeWAV(p); }
};

}  // namespace

ClipSamples MakeTone(const nlohmann::json& tone, float clipLength) {
  if (!tone.is_object()) throw std::runtime_error("\"tone\" is an object such as {\"freq\": 440}");
  for (const auto& [key, value] : tone.items())
    if (key != "freq" && key != "length" && key != "shape" && key != "volume")
      throw std::runtime_error("unknown member \"" + key + "\" of a tone");
  const double freq = Member(tone, "freq", 440, 1, 20000);
  const double length =
      Member(tone, "length", clipLength > 0 ? clipLength : 0.5, 0.001, kMaxToneSeconds);
  const double volume = Member(tone, "volume", 0.5, 0, 1);
  const std::string shape = tone.contains("shape") && tone["shape"].is_string()
                                ? tone["shape"].get<std::string>()
                                : (tone.contains("shape") ? "" : "sine");
  if (shape != "sine" && shape != "square" && shape != "triangle")
    throw std::runtime_error("\"shape\" of a tone is \"sine\", \"square\" or \"triangle\"");

  ClipSamples out;
  const auto frames = static_cast<std::size_t>(std::lround(length * kMixRate));
  out.samples.resize(frames * kMixChannels);
  const double fade = std::min(kFadeSeconds * kMixRate, static_cast<double>(frames) / 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kMixRate;
    const double phase = t * freq - std::floor(t * freq);  // 0..1 through a period
    double v = 0;
    if (shape == "sine")
      v = std::sin(2 * engine::math::kPi * phase);
    else if (shape == "square")
      v = phase < 0.5 ? 1 : -1;
    else
      v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    const double edge = std::min(static_cast<double>(i), static_cast<double>(frames - 1 - i));
    const double envelope = fade > 0 ? std::min(1.0, edge / fade) : 1;
    const auto sample = static_cast<float>(v * volume * envelope);
    out.samples[i * 2] = out.samples[i * 2 + 1] = sample;
  }
  return out;
}

ClipSamples LoadWav(const std::filesystem::path& file) {
  SDL_AudioSpec spec{};
  Uint8* raw = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &raw, &length))
    throw std::runtime_error("the sound file " + file.string() + " cannot be read (" +
                             SDL_GetError() + ")");
  const std::unique_ptr<Uint8, WavDeleter> data(raw);
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, kMixChannels,
                        kMixRate) < 0)
    throw std::runtime_error("the sound file " + file.string() + " cannot be converted (" +
                             SDL_GetError() + ")");
  std::vector<Uint8> buffer(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(cvt.len_mult));
  std::copy(data.get(), data.get() + length, buffer.begin());
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
    throw std::runtime_error("the sound file " + file.string() + " cannot be converted (" +
                             SDL_GetError() + ")");
  const auto bytes = static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
  ClipSamples out;
  out.samples.resize(bytes / sizeof(float));
  std::memcpy(out.samples.data(), buffer.data(), out.samples.size() * sizeof(float));
  return out;
}

std::shared_ptr<const ClipSamples> ClipCache::Of(const engine::AudioClip& clip, engine::Log& log) {
  if (auto it = clips_.find(&clip); it != clips_.end()) return it->second;
  auto samples = std::make_shared<ClipSamples>();
  try {
    const auto& source = clip.source;
    if (source.is_object() && source.contains("tone"))
      *samples = MakeTone(source["tone"], clip.length);
    else if (source.is_object() && source.contains("file") && source["file"].is_string())
      *samples = LoadWav(root_ / source["file"].get<std::string>());
    else
      throw std::runtime_error("no sound source (give \"file\" or \"tone\")");
  } catch (const std::exception& e) {
    log.Warning("sound \"" + clip.name + "\": " + e.what() + "; it stays silent");
    samples->samples.clear();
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
