// The sound manager: one per run, kept across scene loads; background loops by scene and the
// interface sounds every scene shares.
#include "game/flow/game_manager.h"
#include "game/flow/static_ref.h"
#include "game/interaction/utilities.h"
#include "game/sound/sound_buttons.h"
#include "game/sound/sound_manager.h"
#include "keys/prefs_keys.h"
#include "platform/engine/audio.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace game {

// Keeps one sound manager for the whole run and sends background loops and interface effects
// through it. Awake decides which manager stays and puts it in Instance; Start then gets the
// source on its own object playing. SoundLoopObject changes the music by switching the loops'
// objects off and on, while effects pass through PlayEffect at the game manager's level. Silence
// comes from separate places: the own source's mute, the loops' mutes and the master volume.
engine::Ref<SoundManager> SoundManager::Instance;

namespace {

// Effects play at the game manager's level; before one exists, at full level.
float SfxLevel(engine::World& world) {
  // Read again for each effect, so a changed level counts from the next one played.
  if (const GameManager* manager = engine::InstanceIn(GameManager::Instance, world))
    return manager->SfxSoundLevel;
  return 1;
}

}  // namespace

void SoundManager::Awake() {
  // InstanceIn answers only for this world, so a manager left in Instance by another world does
  // not make this one a duplicate. The return below keeps a duplicate from taking Instance or
  // subscribing, which would play the panel-close sound twice.
  if (auto* earlier = engine::InstanceIn(Instance, world()); earlier && earlier != this) {
    world().Destroy(gameObject());
    return;
  }
  Instance = engine::Ref<SoundManager>(this);
  world().DontDestroyOnLoad(gameObject());
  ApplyStoredSwitch();
  // The handler holds a Ref and tests it at each call, so it does nothing once the manager is
  // gone. The ticket is kept so that OnDestroy can end the subscription.
  exitPanelClosed_ = StaticRef::ExitPanalClosed.Subscribe([self = engine::Ref<SoundManager>(this)] {
    if (auto* manager = self.get()) manager->PlayPanalClose();
  });
}

void SoundManager::ApplyStoredSwitch() {
  // Only "off" is applied: a game never switched keeps the switch's starting state (on, and
  // the master volume untouched) until somebody switches.
  if (!keys::NotZero(world().prefs(), keys::kSoundOnOffSettingPanel)) return;
  // The stored flag runs opposite to the switch: a stored 1 means off and becomes 0 here.
  // SOUNDBTN::Start picks its face from this value, so it must change along with the volume.
  SOUNDBTN::val(world()) = 0;
  world().audio().SetMasterVolume(0);
  world().log().Info(
      "SoundManager: the settings' stored sound switch is off; the game starts silent");
}

void SoundManager::OnDestroy() {
  exitPanelClosed_.Leave();
}

void SoundManager::CheckSetup(std::vector<std::string>& problems) const {
  constexpr std::size_t kLoops = 2;
  if (bgSounds.size() < kLoops)
    problems.push_back("bgSounds has " + std::to_string(bgSounds.size()) + " entries; it needs " +
                       std::to_string(kLoops) + " (the home page's loop and the kitchen's)");
  for (std::size_t i = 0; i < bgSounds.size(); ++i)
    if (!bgSounds[i].live())
      problems.push_back("bgSounds entry " + std::to_string(i) + " is not set");
}

void SoundManager::Start() {
  engine::AudioSource* own = OwnSource().get();
  if (!own) return;
  // Muted before playing, so a manager set up silent makes no sound at the start; the source still
  // runs, and UnMuteSound makes it audible.
  if (!isSound) own->mute = true;
  if (!own->isPlaying()) own->Play();
}

engine::Ref<engine::AudioSource> SoundManager::OwnSource() const {
  return engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

engine::AudioSource* SoundManager::Loop(int index) {
  // The sign is tested before the cast, because a negative index would turn into a huge unsigned
  // one. Null means out of range or an entry whose source is not there.
  if (index < 0 || static_cast<std::size_t>(index) >= bgSounds.size()) return nullptr;
  return bgSounds[static_cast<std::size_t>(index)].get();
}

void SoundManager::StartLoop(int index) {
  engine::AudioSource* loop = Loop(index);
  if (!loop) {
    world().log().Error("SoundManager: no background loop " + std::to_string(index) + " (" +
                        std::to_string(bgSounds.size()) + " in bgSounds)");
    return;
  }
  engine::GameObject& object = loop->gameObject();
  // A loop already showing is left alone, so asking for the same one in the next scene does not
  // restart the melody.
  if (object.activeSelf()) return;
  object.SetActive(true);
  // A source plays by itself only at its first enable; a loop shown again must sound again.
  if (loop->isActiveAndEnabled() && !loop->isPlaying()) loop->Play();
}

// With 1, loop 0 goes off and loop 1 starts; with 0 or 3, loop 1 goes off first. The switch-off
// comes before the index is checked, so it happens even if StartLoop then finds no such loop.
void SoundManager::SoundLoopObject(int buildIndux) {
  // The loop switched off first may not exist in a short list: then there is nothing to stop.
  const int other = buildIndux == 1 ? 0 : 1;
  if (engine::AudioSource* off = Loop(other)) off->gameObject().SetActive(false);
  StartLoop(buildIndux);
}

void SoundManager::StopInGameLoop() {
  if (inGameLoopAudioSource) inGameLoopAudioSource->Stop();
}

// Clears the mute on every set source, also those whose objects are inactive, so a loop shown
// later follows it too.
void SoundManager::BackgroundSoundOn() {
  for (const auto& source : bgSounds)
    if (source) source->mute = false;
}

void SoundManager::BackgroundSoundOf() {
  for (const auto& source : bgSounds)
    if (source) source->mute = true;
}

void SoundManager::PlayEffect(const engine::Ref<engine::AudioSource>& source,
                              const engine::AudioClip* clip) {
  // Without a clip the source is not touched, so whatever it was playing goes on.
  if (clip) Utilities::PlaySFX(source, clip, SfxLevel(world()), false);
}

void SoundManager::PlayButtonClickSound() {
  PlayEffect(OwnSource(), buttonClickSound);
}

void SoundManager::PlaywrongSound() {
  PlayEffect(OwnSource(), wrongSound);
}

void SoundManager::PlayColorSound(int indux) {
  // Valid indexes run from 0 to size - 1: with four sounds, 3 plays and 4 is logged. An entry
  // inside the range that holds no clip plays nothing and logs nothing.
  if (indux < 0 || static_cast<std::size_t>(indux) >= colorClickSound.size()) {
    world().log().Error("SoundManager: no colour sound " + std::to_string(indux) + " (" +
                        std::to_string(colorClickSound.size()) + " in colorClickSound)");
    return;
  }
  PlayEffect(OwnSource(), colorClickSound[static_cast<std::size_t>(indux)]);
}

void SoundManager::PlayPanalOpen() {
  // Uses its own source field, so a panel sound need not cut off the click that opened the panel.
  PlayEffect(OtheSoundAudioSource, PannalOpenClip);
}

void SoundManager::PlayPanalClose() {
  PlayEffect(OtheSoundAudioSource, PannalCloseClip);
}

// The flag is set even when there is no source, and Start reads it, so muting before Start holds.
// Only the own source is muted; the loops keep their own mutes.
void SoundManager::MuteSound() {
  isSound = false;
  if (auto* own = OwnSource().get()) own->mute = true;
}

void SoundManager::UnMuteSound() {
  isSound = true;
  if (auto* own = OwnSource().get()) own->mute = false;
}

void RegisterSoundManager(engine::Registry& registry) {
  // Scene files and calls by name find members through these strings, so renaming a member must
  // leave its string as it is.
  registry.Add<SoundManager>("SoundManager")
      .Field("inGameLoopAudioSource", &SoundManager::inGameLoopAudioSource)
      .Field("OtheSoundAudioSource", &SoundManager::OtheSoundAudioSource)
      .Field("bgSounds", &SoundManager::bgSounds)
      .Field("buttonClickSound", &SoundManager::buttonClickSound)
      .Field("wrongSound", &SoundManager::wrongSound)
      .Field("PannalCloseClip", &SoundManager::PannalCloseClip)
      .Field("PannalOpenClip", &SoundManager::PannalOpenClip)
      .Field("colorClickSound", &SoundManager::colorClickSound)
      .Field("isSound", &SoundManager::isSound)
      .Op("SoundLoopObject", &SoundManager::SoundLoopObject)
      .Op("StopInGameLoop", &SoundManager::StopInGameLoop)
      .Op("BackgroundSoundOn", &SoundManager::BackgroundSoundOn)
      .Op("BackgroundSoundOf", &SoundManager::BackgroundSoundOf)
      .Op("PlayButtonClickSound", &SoundManager::PlayButtonClickSound)
      .Op("PlaywrongSound", &SoundManager::PlaywrongSound)
      .Op("PlayColorSound", &SoundManager::PlayColorSound)
      .Op("PlayPanalOpen", &SoundManager::PlayPanalOpen)
      .Op("PlayPanalClose", &SoundManager::PlayPanalClose)
      .Op("MuteSound", &SoundManager::MuteSound)
      .Op("UnMuteSound", &SoundManager::UnMuteSound);
}

}  // namespace game
