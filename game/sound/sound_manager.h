// The one sound manager of the run: background loops and the shared interface sounds.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/object.h"

namespace engine {
class AudioSource;
class Registry;
struct AudioClip;
}  // namespace engine

namespace game {

// Kept across scene loads; a second manager brought by a later scene destroys its object.
// The audio source on the manager's own object plays the click, wrong-move and colour
// sounds and whatever clip it holds when the manager starts. The first manager of the run
// applies the settings panel's stored sound switch, so a game switched off there starts
// silent without the panel being opened.
class SoundManager : public engine::Component {
 public:
  static engine::Ref<SoundManager> Instance;

  engine::Ref<engine::AudioSource> inGameLoopAudioSource;
  engine::Ref<engine::AudioSource> OtheSoundAudioSource;  // panel open and close
  // The background loops, by scene build index; each plays while its object is active.
  std::vector<engine::Ref<engine::AudioSource>> bgSounds;
  const engine::AudioClip* buttonClickSound = nullptr;
  const engine::AudioClip* wrongSound = nullptr;
  const engine::AudioClip* PannalCloseClip = nullptr;
  const engine::AudioClip* PannalOpenClip = nullptr;
  std::vector<const engine::AudioClip*> colorClickSound;  // one per colour index
  bool isSound = true;                                    // whether the own source is audible

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // The home page's loop and the kitchen's, 0 and 1, are the pair SoundLoopObject switches.
  void CheckSetup(std::vector<std::string>& problems) const override;

  // Loops 0 and 1 exclude each other and loop 1 excludes every other; loops 2 and up
  // leave loop 0 playing.
  void SoundLoopObject(int buildIndux);
  void StopInGameLoop();
  void BackgroundSoundOn();
  void BackgroundSoundOf();
  // Each play replaces the source's clip, volume and loop flag and restarts it, cutting off
  // whatever it played; a missing clip plays nothing.
  void PlayButtonClickSound();
  void PlaywrongSound();
  void PlayColorSound(int indux);
  void PlayPanalOpen();
  void PlayPanalClose();
  void MuteSound();
  void UnMuteSound();

 private:
  engine::Ref<engine::AudioSource> OwnSource() const;
  void ApplyStoredSwitch();
  // Shows the loop at `index`, and makes sure it sounds.
  void StartLoop(int index);
  engine::AudioSource* Loop(int index);
  void PlayEffect(const engine::Ref<engine::AudioSource>& source, const engine::AudioClip* clip);

  engine::Event::Ticket exitPanelClosed_;
};

void RegisterSoundManager(engine::Registry& registry);

}  // namespace game
