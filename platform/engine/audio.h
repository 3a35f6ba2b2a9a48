// Sound: audio sources play named clips (music, jingles, clicks) with volume, pitch, loop and
// mute; the listener holds the master volume and the global pause. The Audio service moves
// every playing sound along in frame step 8 by real frame time (sound does not slow with the
// time scale) and lists what is sounding, at its effective volume, for the backend's mixer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

class Registry;
struct AudioClip;

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;  // 0..1 (values outside are clamped where they are used)
  float pitch = 1;   // playback speed; 0 or less holds the sound where it is
  bool loop = false;
  bool mute = false;
  // Plays the clip each time the source is enabled on an active object.
  bool playOnAwake = true;

  // Starts the clip from its beginning. A source without a clip, or one that is disabled or
  // on an inactive object, does not play.
  void Play();
  // Stops the clip and every one-shot of this source; the position goes back to 0.
  void Stop();
  void Pause();
  void UnPause();
  // Plays a clip over whatever the source is playing, at the source's volume times
  // `volumeScale`; one-shots never loop and do not count in isPlaying().
  void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
  // The same, by clip name (animation events and buttons); unknown names are logged.
  void PlayOneShotNamed(std::string name);

  // True while the main clip plays (not paused, not at its end).
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  float time() const { return static_cast<float>(time_); }  // seconds into the main clip
  // Volume heard: volume times the master volume, 0 when muted.
  float effectiveVolume() const;
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  friend class Audio;
  enum class State { Stopped, Playing, Paused };
  struct OneShot {
    const AudioClip* clip;
    float volumeScale;
    double time;
    std::uint64_t id;
    std::uint64_t startFrame;
  };
  void Advance(double dt, std::uint64_t frame);

  State state_ = State::Stopped;
  double time_ = 0;
  std::uint64_t playId_ = 0;
  std::uint64_t playFrame_ = 0;
  std::vector<OneShot> oneShots_;
};

// The scene's ears; a marker the backend may look for. The master volume and the pause live
// in the Audio service, whether or not a listener is placed.
class AudioListener : public Component {};

class Audio {
 public:

  // One sound being played, as the mixer needs it. `id` stays the same for one play of a
  // clip, so the mixer can tell a new sound from one it is already playing.
  struct Voice {
    const AudioSource* source;
    const AudioClip* clip;
    float time;    // seconds into the clip
    float volume;  // effective: source volume (times the one-shot scale) times master
    float pitch;
    bool loop;
    bool oneShot;
    std::uint64_t id;
  };

  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);  // clamped to 0..1
  // While paused no sound moves on; the voices keep their places for the mixer to hold.
  bool paused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }

  const std::vector<AudioSource*>& all() const { return sources_; }
  // Every sound in play (paused sources excepted), main clips then one-shots per source.
  std::vector<Voice> Playing() const;
  // The same into a buffer the caller keeps from frame to frame.
  void Playing(std::vector<Voice>& out) const;

  // Frame step 8: playing sounds advance by the real (unscaled) frame time `dt` times their
  // pitch and stop (or wrap, when looping) at the end of their clip. A sound started during
  // this frame starts moving from the next one.
  void Advance(double dt, std::uint64_t frame);

 private:
  friend class AudioSource;
  std::vector<AudioSource*> sources_;
  float masterVolume_ = 1;
  bool paused_ = false;
  std::uint64_t nextId_ = 1;
};

void RegisterAudioTypes(Registry& registry);

}  // namespace engine
