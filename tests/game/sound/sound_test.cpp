// Sound: the manager's loops and interface sounds (the exit panel's among them), its one
// instance across loads, the sound switch and its faces from scene to scene, pop-up muting,
// and taps on a 2D object that play a panel sound and send a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/game_manager.h"
#include "game/flow/static_ref.h"
#include "game/sound/sound_buttons.h"
#include "game/sound/sound_manager.h"
#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "tests/support/game_world.h"

namespace {

using engine::AudioSource;
using testing_support::GameWorldOptions;
using testing_support::TestWorld;

// Dereferences the component unchecked, so the name must be that of an object carrying an
// AudioSource. Use Playing below for objects that may be switched off.
AudioSource& SourceOf(TestWorld& tw, std::string_view name) {
  return *tw.Object(name).GetComponent<AudioSource>();
}

// Call it before loading a scene, whose text names these clips. The lengths matter: Click, Open
// and Red all end within the 0.5 s that the effects test waits, while Theme is far longer and can
// only stop there by being cut off.
void AddClips(TestWorld& tw) {
  tw.resources().AddClip({.name = "Theme", .length = 30});
  tw.resources().AddClip({.name = "Loop", .length = 8});
  tw.resources().AddClip({.name = "Click", .length = 0.2f});
  tw.resources().AddClip({.name = "Open", .length = 0.3f});
  tw.resources().AddClip({.name = "Red", .length = 0.1f});
}

// Not valid JSON until ManagerScene fills in ISSOUND. Only Loop0 starts active among the three
// background loops. The scene leaves the wrong-answer and panel-close clips unset and one colour
// entry null, which the missing-clip test relies on.
constexpr const char* kManagerScene = R"({"objects": [
  {"id": "gm", "name": "GameManager", "components": [
    {"type": "GameManager", "SfxSoundLevel": 0.4}]},
  {"id": "sm", "name": "SoundManager", "components": [
    {"type": "AudioSource", "clip": "Theme", "loop": true, "playOnAwake": false},
    {"type": "SoundManager", "isSound": ISSOUND,
     "bgSounds": [{"ref": "l0"}, {"ref": "l1"}, {"ref": "l2"}],
     "OtheSoundAudioSource": {"ref": "panel"}, "inGameLoopAudioSource": {"ref": "game"},
     "buttonClickSound": "Click", "PannalOpenClip": "Open",
     "colorClickSound": ["Red", null]}]},
  {"id": "l0", "name": "Loop0", "parent": "sm",
   "components": [{"type": "AudioSource", "clip": "Loop", "loop": true}]},
  {"id": "l1", "name": "Loop1", "parent": "sm", "active": false,
   "components": [{"type": "AudioSource", "clip": "Loop", "loop": true}]},
  {"id": "l2", "name": "Loop2", "parent": "sm", "active": false,
   "components": [{"type": "AudioSource", "clip": "Loop", "loop": true}]},
  {"id": "panel", "name": "PanelSounds", "parent": "sm",
   "components": [{"type": "AudioSource", "playOnAwake": false}]},
  {"id": "game", "name": "InGameLoop", "parent": "sm",
   "components": [{"type": "AudioSource", "clip": "Loop", "loop": true}]}
]})";

std::string ManagerScene(bool isSound = true) {
  std::string text = kManagerScene;
  // The search is case-sensitive, so it passes over the key "isSound" and finds the placeholder; 7
  // is the placeholder's length.
  text.replace(text.find("ISSOUND"), 7, isSound ? "true" : "false");
  return text;
}

// Each test gets its own world with the manager scene loaded. The raw manager pointer refers to an
// object of that world, which a reload does not replace, as the reload test checks.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddClips(tw);
    tw.LoadSceneText("HomePage", ManagerScene());
    manager = game::SoundManager::Instance.get();
    // A fatal failure in SetUp keeps the test body from running, so the tests use manager without
    // checking it again.
    ASSERT_NE(manager, nullptr);
  }
  // Find returns null for a switched-off object, so a loop that is inactive counts as not playing.
  // False therefore does not tell a stopped source from a switched-off one.
  bool Playing(std::string_view name) {
    auto* object = tw->Find(name);
    return object && object->GetComponent<AudioSource>()->isPlaying();
  }
  TestWorld tw{GameWorldOptions()};
  game::SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, StartPlaysTheOwnClipAudibleOrMutedByIsSound) {
  EXPECT_TRUE(SourceOf(tw, "SoundManager").isPlaying());
  EXPECT_FALSE(SourceOf(tw, "SoundManager").mute);

  TestWorld quiet{GameWorldOptions()};
  AddClips(quiet);
  quiet.LoadSceneText("HomePage", ManagerScene(false));
  // isSound false mutes the source but does not keep it from starting, so playing and muted hold
  // together.
  EXPECT_TRUE(SourceOf(quiet, "SoundManager").isPlaying());
  EXPECT_TRUE(SourceOf(quiet, "SoundManager").mute);
}

TEST_F(SoundManagerTest, LoopsZeroAndOneExcludeEachOtherAndHigherLoopsKeepLoopZero) {
  ASSERT_TRUE(Playing("Loop0"));
  ASSERT_TRUE(manager->Call("SoundLoopObject", 2));
  tw.Step();
  EXPECT_TRUE(Playing("Loop0"));
  EXPECT_TRUE(Playing("Loop2"));
  EXPECT_EQ(tw->Find("Loop1"), nullptr);

  // Loop 1 switches off loop 0 but leaves loop 2 running: only 0 and 1 exclude each other.
  ASSERT_TRUE(manager->Call("SoundLoopObject", 1));
  tw.Step();
  EXPECT_EQ(tw->Find("Loop0"), nullptr);
  EXPECT_TRUE(Playing("Loop1"));
  EXPECT_TRUE(Playing("Loop2"));

  // Loop 0 comes back, and sounds again though its source played on awake long ago.
  ASSERT_TRUE(manager->Call("SoundLoopObject", 0));
  tw.Step();
  EXPECT_TRUE(Playing("Loop0"));
  EXPECT_EQ(tw->Find("Loop1"), nullptr);

  // An active loop is left alone: it does not restart.
  tw.Step(30);
  // After 30 steps the position is past zero, and no step runs between the two readings, so a
  // restart would show as a jump back to 0.
  const float at = SourceOf(tw, "Loop0").time();
  manager->SoundLoopObject(0);
  EXPECT_FLOAT_EQ(SourceOf(tw, "Loop0").time(), at);
}

TEST_F(SoundManagerTest, ALoopPastTheListIsAnErrorThatChangesNothingElse) {
  // Both ends of the range: the list holds loops 0 to 2, so 3 is the first index past it and -1
  // lies just below.
  for (const int index : {3, -1}) {
    SCOPED_TRACE(index);
    manager->SoundLoopObject(index);
    EXPECT_TRUE(tw->log().Contains("SoundManager: no background loop " + std::to_string(index)));
  }
  EXPECT_TRUE(Playing("Loop0"));
}

TEST_F(SoundManagerTest, EffectsCutWhatTheirSourcePlaysAtTheGameManagersLevel) {
  struct Case {
    const char* op;
    engine::Value arg;
    const char* source;
    const char* clip;
  };
  // An empty value stands for an operation without an argument; the 0 for PlayColorSound picks
  // "Red", the first entry of colorClickSound. Click and colour sounds share the manager's own
  // source, while the panel sound has a separate one.
  const std::vector<Case> cases = {
      {"PlayButtonClickSound", {}, "SoundManager", "Click"},
      {"PlayColorSound", 0, "SoundManager", "Red"},
      {"PlayPanalOpen", {}, "PanelSounds", "Open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    auto& source = SourceOf(tw, c.source);
    // Sets up the worst case for an effect: a long clip, looping and already under way. The ten
    // steps move the position off zero, so a time of 0 afterwards proves a fresh start. Had the
    // loop flag been left on, the effect would still be playing after 0.5 s.
    source.clip = tw.resources().FindClip("Theme");
    source.loop = true;
    source.Play();
    tw.Step(10);
    ASSERT_TRUE(manager->Call(c.op, c.arg));
    EXPECT_EQ(source.clip, tw.resources().FindClip(c.clip));
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FALSE(source.loop);
    // 0.4 is the SfxSoundLevel of the scene's GameManager, so the effect takes its volume from
    // there.
    EXPECT_FLOAT_EQ(source.volume, 0.4f);
    EXPECT_FLOAT_EQ(source.time(), 0);
    tw.StepSeconds(0.5);
    EXPECT_FALSE(source.isPlaying());  // the long clip was cut off, the short one ended
  }
}

TEST_F(SoundManagerTest, MissingClipsAndColourIndexesPlayNothing) {
  auto& own = SourceOf(tw, "SoundManager");
  tw.Step(10);
  // No step follows this reading, so an unchanged clip and time show that none of the four calls
  // touched the theme.
  const float at = own.time();
  manager->PlaywrongSound();   // no clip set
  manager->PlayColorSound(1);  // an empty entry
  manager->PlayPanalClose();   // no clip set
  manager->PlayColorSound(7);  // past the list
  EXPECT_TRUE(tw->log().Contains("SoundManager: no colour sound 7"));
  EXPECT_EQ(own.clip, tw.resources().FindClip("Theme"));
  EXPECT_FLOAT_EQ(own.time(), at);
  EXPECT_FALSE(SourceOf(tw, "PanelSounds").isPlaying());
}

// The exit panel (game/flow) tells of its closing by an event, on which the manager plays the
// panel-close clip on the panel sounds' source.
TEST_F(SoundManagerTest, TheExitPanelClosingPlaysThePanelCloseSound) {
  tw.resources().AddClip({.name = "Close", .length = 0.5f});
  manager->PannalCloseClip = tw.resources().FindClip("Close");
  auto& panel = SourceOf(tw, "PanelSounds");
  ASSERT_FALSE(panel.isPlaying());
  // The sound is checked with no step in between, so the manager must react within Raise itself.
  game::StaticRef::ExitPanalClosed.Raise();
  EXPECT_TRUE(panel.isPlaying());
  EXPECT_EQ(panel.clip, tw.resources().FindClip("Close"));
}

TEST_F(SoundManagerTest, MuteSwitchesAndLoopControls) {
  manager->MuteSound();
  EXPECT_FALSE(manager->isSound);
  EXPECT_TRUE(SourceOf(tw, "SoundManager").mute);
  manager->UnMuteSound();
  EXPECT_TRUE(manager->isSound);
  EXPECT_FALSE(SourceOf(tw, "SoundManager").mute);

  // The background switch mutes loop 0 through its source and leaves the object active, so Loop0
  // can still be found.
  manager->BackgroundSoundOf();
  EXPECT_TRUE(SourceOf(tw, "Loop0").mute);
  manager->BackgroundSoundOn();
  EXPECT_FALSE(SourceOf(tw, "Loop0").mute);

  ASSERT_TRUE(Playing("InGameLoop"));
  manager->StopInGameLoop();
  EXPECT_FALSE(Playing("InGameLoop"));
}

TEST_F(SoundManagerTest, OneManagerLivesAcrossReloadsAndKeepsItsLoops) {
  // Loop 2 is inactive in the scene text, so finding it playing after a reload shows that the
  // first manager's children survived along with it.
  manager->SoundLoopObject(2);
  for (int i = 0; i < 2; ++i) {
    // The newcomer carries isSound false, the opposite of the living manager, so any value copied
    // from it would show.
    tw.LoadSceneText("HomePage", ManagerScene(false));
    const auto managers = tw->FindObjectsOfType<game::SoundManager>(true);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], manager);
    EXPECT_EQ(game::SoundManager::Instance.get(), manager);
    EXPECT_TRUE(manager->isSound);  // the first one's values, not the newcomer's
    EXPECT_TRUE(Playing("Loop2"));
  }
}

// ---- the sound switch ----

constexpr const char* kSwitchScene = R"({"objects": [
  {"id": "on", "name": "On"}, {"id": "off", "name": "Off"},
  {"id": "p1", "name": "P1", "active": false}, {"id": "p2", "name": "P2", "active": false},
  {"id": "switch", "name": "Switch", "components": [{"type": "SOUNDBTN", "menu": true,
    "soundOnBtn": {"ref": "on"}, "soundOffBtn": {"ref": "off"},
    "p1": {"ref": "p1"}, "p2": {"ref": "p2"}}]}
]})";

// Looks the switch up afresh on each call. Don't keep the reference across LoadSceneText, since
// each load brings in its own switch.
game::SOUNDBTN& SwitchOf(TestWorld& tw) {
  return *tw.Object("Switch").GetComponent<game::SOUNDBTN>();
}

// Which face a switch shows: "on", "off", or "both"/"none" when it is confused.
std::string Face(TestWorld& tw) {
  const bool on = tw->Find("On") != nullptr, off = tw->Find("Off") != nullptr;
  return on && off ? "both" : on ? "on" : off ? "off" : "none";
}

TEST(SoundSwitch, ShowsOnUntilSwitchedOffAndTheOffStateHoldsInLaterScenes) {
  TestWorld tw{GameWorldOptions()};
  tw.LoadSceneText("HomePage", kSwitchScene);
  // 2 is the value before any choice and acts as on. SoundOff stores 0 and SoundOn stores 1, so on
  // has two values and off only one.
  EXPECT_EQ(game::SOUNDBTN::val(tw.world()), 2);
  EXPECT_EQ(Face(tw), "on");
  EXPECT_FLOAT_EQ(tw->audio().masterVolume(), 1);

  ASSERT_TRUE(SwitchOf(tw).Call("SoundOff"));
  EXPECT_EQ(game::SOUNDBTN::val(tw.world()), 0);
  EXPECT_FLOAT_EQ(tw->audio().masterVolume(), 0);
  EXPECT_EQ(Face(tw), "off");

  // The scene text has both faces active, so seeing only "off" means the new switch applied the
  // kept value on its own, with no call from the test.
  tw.LoadSceneText("Selection", kSwitchScene);
  EXPECT_EQ(Face(tw), "off");
  EXPECT_FLOAT_EQ(tw->audio().masterVolume(), 0);

  ASSERT_TRUE(SwitchOf(tw).Call("SoundOn"));
  EXPECT_EQ(game::SOUNDBTN::val(tw.world()), 1);
  EXPECT_FLOAT_EQ(tw->audio().masterVolume(), 1);
  EXPECT_EQ(Face(tw), "on");
  tw.LoadSceneText("Scene2", kSwitchScene);
  EXPECT_EQ(Face(tw), "on");
}

TEST(SoundSwitch, PrivcyShowsTheSecondPanelOnceThePrivacyNoticeIsAcknowledged) {
  struct Case {
    bool menu;
    int privacy;
    bool p1, p2;
  };
  // Both panels start inactive, so a panel that is found was opened by the call. With menu set, 0
  // opens P1 and both 1 and 2 open P2; without menu neither opens, even when privacy is 1.
  for (const Case c : {Case{true, 0, true, false}, Case{true, 1, false, true},
                       Case{true, 2, false, true}, Case{false, 1, false, false}}) {
    SCOPED_TRACE(std::to_string(c.menu) + " " + std::to_string(c.privacy));
    TestWorld tw{GameWorldOptions()};
    // Set before the scene loads, so the value is in place whether the switch reads it at load or
    // at the call.
    tw->prefs().SetInt("privacy", c.privacy);
    tw.LoadSceneText("HomePage", kSwitchScene);
    SwitchOf(tw).menu = c.menu;
    ASSERT_TRUE(SwitchOf(tw).Call("Privcy"));
    EXPECT_EQ(tw->Find("P1") != nullptr, c.p1);
    EXPECT_EQ(tw->Find("P2") != nullptr, c.p2);
  }
}

TEST(SoundSwitch, TheSceneCheckNamesAMissingFace) {
  TestWorld tw{GameWorldOptions()};
  tw.LoadSceneText("HomePage", kSwitchScene);
  auto& sw = SwitchOf(tw);
  std::vector<std::string> problems;
  sw.CheckSetup(problems);
  EXPECT_TRUE(problems.empty());
  // Takes away one face at a time and puts it back afterwards, so each pass has exactly one
  // missing. Comparing the whole list also requires that the problem is reported once.
  for (auto* face : {&sw.soundOnBtn, &sw.soundOffBtn}) {
    const auto kept = *face;
    face->Reset();
    problems.clear();
    sw.CheckSetup(problems);
    EXPECT_EQ(problems, std::vector<std::string>{"Sound Button Refernce missing Pass them.."});
    *face = kept;
  }
  // A missing face at run time is passed over.
  sw.soundOffBtn.Reset();
  sw.SoundOff();
  EXPECT_EQ(tw->Find("On"), nullptr);
}

// ---- pop-up muting ----

TEST(SoundOfWhenPopUpOpen, MutesExactlyWhileTheGameManagerSaysSo) {
  TestWorld tw{GameWorldOptions()};
  tw.resources().AddClip({.name = "Bubbles", .length = 5});
  tw.LoadSceneText("Scene5", R"({"objects": [
    {"id": "gm", "components": [{"type": "GameManager"}]},
    {"id": "oven", "name": "Oven", "components": [
      {"type": "AudioSource", "clip": "Bubbles"}, {"type": "SoundOfWhenPopUpOpen"}]}]})");
  auto& source = SourceOf(tw, "Oven");
  auto* manager = game::GameManager::Instance.get();
  ASSERT_NE(manager, nullptr);
  // Covers the change in both directions, twice. The step lets the component pick up the new flag;
  // isSoundOf true means muted.
  for (const bool popUp : {true, false, true, false}) {
    manager->isSoundOf = popUp;
    tw.Step();
    EXPECT_EQ(source.mute, popUp);
  }
  // Without a game manager the source is left as it is.
  tw->Destroy(manager->gameObject());
  // The flag was last false, so a component still applying that old value would clear this mute
  // during the step.
  source.mute = true;
  tw.Step();
  EXPECT_TRUE(source.mute);
}

// ---- taps on a 2D object ----

// Counts the messages the tap sends.
class Door : public engine::Component {
 public:
  int opened = 0;
  void OpenDoor() { ++opened; }
};

// Registers Door with the world's types so that the scene text can name it. The operation name
// "OpenDoor" must match SendMessageToTraget in the scene for the tap to be counted.
TestWorld AdsClickWorld() {
  return TestWorld{GameWorldOptions({.registerTypes = [](engine::Registry& r) {
    r.Add<Door>("Door").Op("OpenDoor", &Door::OpenDoor);
  }})};
}

// PANEL and CLICKFUN are placeholders for LoadAdsClick to fill in. The ad refers to Snd but not to
// panelsnd, so the component has to reach that object without a reference from the scene.
constexpr const char* kAdsClickScene = R"({"objects": [
  {"id": "cam", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera"}]},
  {"id": "ad", "name": "Ad", "position": [2, 1, 0], "components": [
    {"type": "BoxCollider2D", "size": [1, 1]},
    {"type": "AdsClick", "TragetObject": {"ref": "door"}, "SendMessageToTraget": "OpenDoor",
     "sound": {"ref": "snd"}, "panelSound": PANEL, "isClickFun": CLICKFUN}]},
  {"id": "door", "name": "Door", "components": [{"type": "Door"}]},
  {"id": "snd", "name": "Snd", "components": [
    {"type": "AudioSource", "clip": "Click", "playOnAwake": false}]},
  {"id": "panelsnd", "name": "panelsnd", "components": [
    {"type": "AudioSource", "clip": "Click", "playOnAwake": false}]}
]})";

void LoadAdsClick(TestWorld& tw, bool panelSound, bool isClickFun) {
  tw.resources().AddClip({.name = "Click", .length = 0.2f});
  std::string text = kAdsClickScene;
  // The numbers are the placeholders' lengths. Their capitals keep the search from matching the
  // keys "panelSound" and "isClickFun".
  text.replace(text.find("PANEL"), 5, panelSound ? "true" : "false");
  text.replace(text.find("CLICKFUN"), 8, isClickFun ? "true" : "false");
  tw.LoadSceneText("HomePage", text);
}

int Opened(TestWorld& tw) {
  return tw.Object("Door").GetComponent<Door>()->opened;
}

TEST(AdsClick, ReactsOnlyInTheFirstFrameOfATouchOnIt) {
  auto tw = AdsClickWorld();
  LoadAdsClick(tw, true, false);
  const engine::Vector2 on = tw.ScreenPointOf("Ad");
  tw.FingerDown(on);
  tw.Step();
  EXPECT_EQ(Opened(tw), 1);
  tw.Step(20);  // the finger stays down
  EXPECT_EQ(Opened(tw), 1);
  tw.FingerUp();
  tw.Step(2);
  EXPECT_EQ(Opened(tw), 1);

  // A finger that comes down elsewhere and slides onto the object is no tap on it.
  tw.FingerDown({10, 10});
  tw.Step();
  // With no FingerUp in between, this moves the finger already down instead of starting a new
  // touch.
  tw.FingerDown(on);
  tw.Step(5);
  tw.FingerUp();
  tw.Step();
  EXPECT_EQ(Opened(tw), 1);

  // A new touch after the lift counts again, so neither the long hold nor the slide leaves the
  // object deaf to taps.
  tw.FingerDown(on);
  tw.Step();
  EXPECT_EQ(Opened(tw), 2);
}

TEST(AdsClick, PlaysItsOwnSoundOrTheScenesPanelSound) {
  for (const bool panelSound : {true, false}) {
    SCOPED_TRACE(panelSound);
    auto tw = AdsClickWorld();
    LoadAdsClick(tw, panelSound, false);
    tw.FingerDown(tw.ScreenPointOf("Ad"));
    tw.Step();
    // panelSound true plays the object's own referenced sound, and false plays panelsnd. The
    // message goes out in both cases.
    EXPECT_EQ(SourceOf(tw, "Snd").isPlaying(), panelSound);
    EXPECT_EQ(SourceOf(tw, "panelsnd").isPlaying(), !panelSound);
    EXPECT_EQ(Opened(tw), 1);
  }
}

TEST(AdsClick, IgnoresTapsWhileIsClickFunIsSet) {
  auto tw = AdsClickWorld();
  LoadAdsClick(tw, true, true);
  tw.FingerDown(tw.ScreenPointOf("Ad"));
  tw.Step();
  // The flag holds back the message and the sound alike, although the touch lands on the object.
  EXPECT_EQ(Opened(tw), 0);
  EXPECT_FALSE(SourceOf(tw, "Snd").isPlaying());
}

TEST(AdsClick, AMessageNobodyTakesIsLogged) {
  auto tw = AdsClickWorld();
  LoadAdsClick(tw, true, false);
  // Door has no operation of this name. The field is changed after loading, so the tap must read
  // it when it happens; the touch itself is a valid one, leaving the unknown name as the only
  // cause of the log line.
  tw.Object("Ad").GetComponent<game::AdsClick>()->SendMessageToTraget = "Knock";
  tw.FingerDown(tw.ScreenPointOf("Ad"));
  tw.Step();
  EXPECT_TRUE(tw->log().Contains("nothing on 'Door' takes the message 'Knock'"));
}

}  // namespace
