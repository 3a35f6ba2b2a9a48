// Audio sources, the listener's master volume and pause, and the voices for the mixer.
#include "platform/engine/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"

namespace engine {

namespace {
// Frame times are single floats; a clip that has played to within this is at its end.
constexpr double kTimeSlack = 1e-5;

// A length of 0 counts as finished at time 0 already, so a playing source without a clip ends at
// its next counted step.
bool Finished(double time, double length) {
  return time >= length - kTimeSlack;
}
}  // namespace

void AudioSource::Play() {
  // Without a clip this ends the main sound but leaves one-shots sounding, unlike Stop.
  if (!clip) {
    state_ = State::Stopped;
    time_ = 0;
    return;
  }
  if (!isActiveAndEnabled()) {
    world().log().Warning("audio source on '" + gameObject().name() +
                          "' cannot play: it is disabled or its object is inactive");
    return;
  }
  auto& audio = world().audio();
  state_ = State::Playing;
  time_ = 0;
  // A restart takes a new id too, so the mixer hears it as a new sound. One-shots draw from the
  // same counter, which keeps ids distinct across sources.
  playId_ = audio.nextId_++;
  playFrame_ = world().time().frameCount();
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  time_ = 0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  // A stopped source stays stopped, so a later UnPause cannot start it; time_ is kept for
  // resuming.
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  // Unlike Play, a disabled source is refused without a warning. The main clip's state and
  // position are left alone.
  if (!oneShot || !isActiveAndEnabled()) return;
  auto& audio = world().audio();
  oneShots_.push_back({oneShot, volumeScale, 0.0, audio.nextId_++, world().time().frameCount()});
}

void AudioSource::PlayOneShotNamed(std::string name) {
  const AudioClip* found = world().resources().FindClip(name);
  if (!found) {
    world().log().Error("no sound \"" + name + "\" for the audio source on '" +
                        gameObject().name() + "'");
    return;
  }
  PlayOneShot(found);
}

float AudioSource::effectiveVolume() const {
  if (mute) return 0;
  // Clamped before the master applies: volume 3 under a master of 0.5 gives 0.5, not 1.
  return math::Clamp01(volume) * world().audio().masterVolume();
}

// A source that plays on awake plays each time it (or its object) is switched on: a
// background loop is an object that plays while it is active.
void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnAttach() {
  world().audio().sources_.push_back(this);
}
void AudioSource::OnDetach() {
  // The service holds plain pointers, and Advance and Playing would still follow one left behind
  // here.
  std::erase(world().audio().sources_, this);
}

void AudioSource::Advance(double dt, std::uint64_t frame) {
  const double rate = pitch > 0 ? pitch : 0;
  if (state_ == State::Playing && playFrame_ != frame) {
    const double length = clip ? clip->length : 0;
    time_ += dt * rate;
    if (Finished(time_, length)) {
      if (loop && length > 0) {
        // A 2 s clip carried to 2.2 goes on from 0.2, so the overshoot is not lost.
        time_ = std::fmod(time_, length);
        // A time just short of the end, such as 1.999995 of 2, counts as finished yet fmod leaves
        // it unchanged; it starts over here.
        if (Finished(time_, length)) time_ = 0;
      } else {
        state_ = State::Stopped;
        time_ = 0;
      }
    }
  }
  if (state_ == State::Paused) return;
  for (auto& shot : oneShots_)
    if (shot.startFrame != frame) shot.time += dt * rate;
  // A one-shot is kept through the frame it started in, even when its length is 0.
  std::erase_if(oneShots_, [frame](const OneShot& s) {
    return s.startFrame != frame && Finished(s.time, s.clip->length);
  });
}

void Audio::SetMasterVolume(float volume) {
  // NaN and infinities give full volume instead of spreading into the voices.
  masterVolume_ = std::isfinite(volume) ? math::Clamp01(volume) : 1.0f;
}

std::vector<Audio::Voice> Audio::Playing() const {
  std::vector<Voice> out;
  Playing(out);
  return out;
}

void Audio::Playing(std::vector<Voice>& out) const {
  out.clear();
  for (const auto* s : sources_) {
    if (s->state_ == AudioSource::State::Paused) continue;
    const float volume = s->effectiveVolume();
    if (s->state_ == AudioSource::State::Playing)
      out.push_back(
          {s, s->clip, static_cast<float>(s->time_), volume, s->pitch, s->loop, false, s->playId_});
    // One-shots are listed even when the main clip is stopped. A scale may lift a quiet source but
    // not past 1: volume 0.5 with scale 3 gives 1, and a negative scale gives 0.
    for (const auto& shot : s->oneShots_)
      out.push_back({s, shot.clip, static_cast<float>(shot.time),
                     math::Clamp01(volume * std::max(0.0f, shot.volumeScale)), s->pitch, false,
                     true, shot.id});
  }
}

void Audio::Advance(double dt, std::uint64_t frame) {
  if (paused_) return;
  for (auto* s : sources_)
    if (s->state_ != AudioSource::State::Stopped || !s->oneShots_.empty()) s->Advance(dt, frame);
}

void RegisterAudioTypes(Registry& registry) {
  registry.Add<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("Pause", &AudioSource::Pause)
      .Op("UnPause", &AudioSource::UnPause)
      .Op("PlayOneShot", &AudioSource::PlayOneShotNamed);
  registry.Add<AudioListener>("AudioListener");
}

}  // namespace engine
