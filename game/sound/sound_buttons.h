// The global sound switch, the pop-up muting of a scene's source and the tappable 2D object
// that plays a panel sound and sends a message.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace engine {
class AudioSource;
class Registry;
}  // namespace engine

namespace game {

// The sound switch. `val` is 2 until anybody switches (sound on), 1 on, 0 off; the audible
// state is the master volume. The settings panel sets both too. Nothing here is stored.
class SOUNDBTN : public engine::Component {
 public:
  static int& val(engine::World& world);  // kept by the run
  static constexpr int kNeverSwitched = 2;

  engine::Ref<engine::GameObject> soundOnBtn;
  engine::Ref<engine::GameObject> soundOffBtn;
  bool menu = false;
  engine::Ref<engine::GameObject> p1;  // shown while the privacy notice is not acknowledged
  engine::Ref<engine::GameObject> p2;  // shown once it is

  void Start() override;
  void SoundOff();
  void SoundOn();
  void Privcy();
  void CheckSetup(std::vector<std::string>& problems) const override;

 private:
  void ShowFace(bool on);
};

// Mutes the audio source on its object exactly while the game manager says a pop-up has
// switched gameplay sounds off.
class SoundOfWhenPopUpOpen : public engine::Component {
 public:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::AudioSource> source_;
};

// A 2D object that, in the first frame of a tap on it, plays a panel sound and sends a
// message to its target.
class AdsClick : public engine::Component {
 public:
  engine::Ref<engine::GameObject> TragetObject;
  std::string SendMessageToTraget;
  engine::Ref<engine::GameObject> sound;  // its audio source plays when panelSound is set
  bool panelSound = false;
  bool isClickFun = false;  // while set, taps are ignored

  void Update() override;
};

void RegisterSoundButtons(engine::Registry& registry);

}  // namespace game
