// The settings panel's stored sound switch at the next launch of the shipped game: a game
// switched off there starts silent, music and all, before the panel is ever opened again; the
// home page's loudspeaker, which stores nothing, is forgotten at the next launch.
#include <gtest/gtest.h>

#include <string>

#include "game/sound/sound_buttons.h"
#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "tests/support/game_world.h"
#include "tests/support/serviced_world.h"

namespace {

using testing_support::ServicedWorld;

class StoredSoundSwitch : public ::testing::Test {
 protected:
  StoredSoundSwitch()
      : game_(testing_support::GameServicedOptions({.assets = DOVRENNA_SOURCE_ASSETS})) {}

  // A later launch (the policy accepted before) on the same data folder, up to the home page.
  void LaunchToHome() {
    tw()->prefs().SetInt("PrivacyPolicy", 1);
    tw().LoadScene("Startup");
    ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 10));
    tw().Step(5);
  }
  void NextLaunch() { game_.NextLaunch({}); }
  testing_support::TestWorld& tw() { return game_.tw(); }
  std::string Scene() { return tw()->scenes().activeScene().name; }
  bool Shown(const char* name) { return tw()->Find(name) != nullptr; }
  // The home page's tune as the mixer hears it.
  float MusicHeard() {
    for (const auto& voice : tw()->audio().Playing())
      if (voice.loop && voice.source->gameObject().name() == "HomeMusic") return voice.volume;
    ADD_FAILURE() << "the home page's music is not playing";
    return -1;
  }

 private:
  ServicedWorld game_;
};

TEST_F(StoredSoundSwitch, SoundSwitchedOffInTheSettingsStaysOffAtTheNextLaunch) {
  LaunchToHome();
  EXPECT_GT(MusicHeard(), 0);
  tw().Tap("SettingsButton");
  tw().Tap("SettingsSoundOn");
  EXPECT_EQ(tw()->prefs().GetInt("SoundOnOff_SettingPanel", 0), 1);

  NextLaunch();
  tw()->prefs().SetInt("PrivacyPolicy", 1);
  tw().LoadScene("Startup");
  tw().Step(1);
  EXPECT_EQ(tw()->audio().masterVolume(), 0) << "silent from the first frame";
  ASSERT_TRUE(tw().StepUntil([&] { return Scene() == "HomePage"; }, 60 * 10));
  tw().Step(5);
  EXPECT_EQ(MusicHeard(), 0);
  EXPECT_EQ(game::SOUNDBTN::val(tw().world()), 0);
  EXPECT_TRUE(Shown("SoundOffButton")) << "the loudspeaker shows the sound off";
  EXPECT_FALSE(Shown("SoundOnButton"));

  // The settings agree, and switching on there is heard at once and stored.
  tw().Tap("SettingsButton");
  tw().Step(1);  // the panel starts
  EXPECT_TRUE(Shown("SettingsSoundOff"));
  tw().Tap("SettingsSoundOff");
  EXPECT_GT(MusicHeard(), 0);
  EXPECT_EQ(tw()->prefs().GetInt("SoundOnOff_SettingPanel", -1), 0);
  tw().Tap("SettingsCloseButton");

  NextLaunch();
  LaunchToHome();
  EXPECT_GT(MusicHeard(), 0);
  EXPECT_EQ(game::SOUNDBTN::val(tw().world()), game::SOUNDBTN::kNeverSwitched);
}

TEST_F(StoredSoundSwitch, TheLoudspeakerStoresNothingSoTheNextLaunchPlays) {
  LaunchToHome();
  tw().Tap("SoundOnButton");
  EXPECT_EQ(tw()->audio().masterVolume(), 0);

  NextLaunch();
  LaunchToHome();
  EXPECT_GT(MusicHeard(), 0);
  EXPECT_TRUE(Shown("SoundOnButton"));
}

}  // namespace
