// The sound switch, the pop-up muting and the tap-to-message object.
#include "game/sound/sound_buttons.h"

#include "game/flow/game_manager.h"
#include "game/interaction/utilities.h"
#include "game/state/run.h"
#include "keys/prefs_keys.h"
#include "platform/engine/audio.h"
#include "platform/engine/physics.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace game {

// Turns taps into sound changes. SOUNDBTN writes the run's switch value and the master volume
// together and then swaps its two faces to match, while its Start only reads the value, which
// SoundManager may have set to 0 already. SoundOfWhenPopUpOpen copies the game manager's flag into
// a source's mute at each update, and AdsClick answers a tap with a sound and a message.
int& SOUNDBTN::val(engine::World& world) {
  return Run::Of(world).soundSwitch;
}

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}
}  // namespace

// ---- SOUNDBTN ----

void SOUNDBTN::ShowFace(bool on) {
  if (on) {
    Show(soundOnBtn, true);
    Show(soundOffBtn, false);
  } else {
    Show(soundOffBtn, true);
    Show(soundOnBtn, false);
  }
}

void SOUNDBTN::Start() {
  const int state = val(world());
  // Any value other than 0, 1 or 2 leaves both faces as the scene set them.
  if (state == 1 || state == kNeverSwitched)
    ShowFace(true);
  else if (state == 0)
    ShowFace(false);
}

void SOUNDBTN::SoundOff() {
  val(world()) = 0;
  world().audio().SetMasterVolume(0);
  ShowFace(false);
}

void SOUNDBTN::SoundOn() {
  val(world()) = 1;
  world().audio().SetMasterVolume(1);
  ShowFace(true);
}

void SOUNDBTN::Privcy() {
  // Shows one of the two objects and does not hide the other.
  if (!menu) return;
  if (keys::NotZero(world().prefs(), keys::kPrivacy))
    Show(p2, true);
  else
    Show(p1, true);
}

void SOUNDBTN::CheckSetup(std::vector<std::string>& problems) const {
  if (!soundOnBtn || !soundOffBtn) problems.push_back("Sound Button Refernce missing Pass them..");
}

// ---- SoundOfWhenPopUpOpen ----

void SoundOfWhenPopUpOpen::Start() {
  source_ = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void SoundOfWhenPopUpOpen::Update() {
  const GameManager* manager = engine::InstanceIn(GameManager::Instance, world());
  // Written at each update, so a mute set elsewhere on this source does not last; without a
  // manager the last state stays.
  if (manager && source_) source_->mute = manager->isSoundOf;
}

// ---- AdsClick ----

void AdsClick::Update() {
  if (isClickFun) return;
  engine::World& w = world();
  // Touch 0 exists only when the count is not zero, so this test comes before the phase is read.
  if (w.input().touchCount() == 0) return;
  if (Utility::getTouched_Phase2D(w, 0) != engine::TouchPhase::Began) return;
  if (!Utility::isClicked_2D(w, GetComponent<engine::Collider2D>())) return;

  engine::AudioSource* panel = nullptr;
  // With the flag set, only `sound` is tried: if it is unset, nothing plays and the lookup by name
  // is skipped.
  if (panelSound) {
    if (sound) panel = sound->GetComponent<engine::AudioSource>();
  } else if (engine::GameObject* named = w.Find("panelsnd")) {
    panel = named->GetComponent<engine::AudioSource>();
  }
  if (panel) panel->Play();

  if (!TragetObject) return;
  // A result of 0 means no component took the message, as with a misspelt name, so it is logged.
  if (TragetObject->SendMessage(SendMessageToTraget) == 0)
    w.log().Error("AdsClick on '" + gameObject().name() + "': nothing on '" + TragetObject->name() +
                  "' takes the message '" + SendMessageToTraget + "'");
}

void RegisterSoundButtons(engine::Registry& registry) {
  registry.Add<SOUNDBTN>("SOUNDBTN")
      .Field("soundOnBtn", &SOUNDBTN::soundOnBtn)
      .Field("soundOffBtn", &SOUNDBTN::soundOffBtn)
      .Field("menu", &SOUNDBTN::menu)
      .Field("p1", &SOUNDBTN::p1)
      .Field("p2", &SOUNDBTN::p2)
      .Op("SoundOff", &SOUNDBTN::SoundOff)
      .Op("SoundOn", &SOUNDBTN::SoundOn)
      .Op("Privcy", &SOUNDBTN::Privcy);
  // Has no fields, because Start finds the source on its own object.
  registry.Add<SoundOfWhenPopUpOpen>("SoundOfWhenPopUpOpen");
  registry.Add<AdsClick>("AdsClick")
      .Field("TragetObject", &AdsClick::TragetObject)
      .Field("SendMessageToTraget", &AdsClick::SendMessageToTraget)
      .Field("sound", &AdsClick::sound)
      .Field("panelSound", &AdsClick::panelSound)
      .Field("isClickFun", &AdsClick::isClickFun);
}

}  // namespace game
