// The one sound manager of the run: background loops and the shared interface sounds.
#pragma once

#include <vector>

#include "platform/engine/object.h"

namespace engine {
class AudioSource;
struct AudioClip;
}  // namespace engine

namespace game {

class SoundManager : public engine::Component {
 public:
  static engine::Ref<SoundManager> Instance;

  engine::Ref<engine::AudioSource> inGameLoopAudioSource;
  engine::Ref<engine::AudioSource> OtheSoundAudioSource;
  std::vector<engine::Ref<engine::AudioSource>> bgSounds;
  const engine::AudioClip* buttonClickSound = nullptr;
  const engine::AudioClip* wrongSound = nullptr;
  const engine::AudioClip* PannalCloseClip = nullptr;
  const engine::AudioClip* PannalOpenClip = nullptr;
  std::vector<const engine::AudioClip*> colorClickSound;
  bool isSound = true;

  void SoundLoopObject(int buildIndux);
  void StopInGameLoop();
  void BackgroundSoundOn();
  void BackgroundSoundOf();
  void PlayButtonClickSound();
  void PlaywrongSound();
  void PlayColorSound(int indux);
  void PlayPanalOpen();
  void PlayPanalClose();
  void MuteSound();
  void UnMuteSound();
};

}  // namespace game
