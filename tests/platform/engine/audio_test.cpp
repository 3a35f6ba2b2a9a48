// Audio sources: play state following the clip, real-time playback, pause, volume, and the
// voices the mixer is given.
#include "platform/engine/audio.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace {

using engine::AudioSource;

// Turns frame counts into seconds of clip time: at pitch 1 the 0.5 s "Ding" lasts 30 of these
// frames and the 0.1 s "Pop" lasts 6.
constexpr double kFrame = 1.0 / 60.0;

class AudioTest : public ::testing::Test {
 protected:
  // The clips go in before the scene is loaded, because the scene names "Ding" and Music is
  // expected to be playing as soon as the load is done.
  void SetUp() override {
    tw.resources().AddClip({.name = "Ding", .length = 0.5f});
    tw.resources().AddClip({.name = "Pop", .length = 0.1f});
    tw.LoadSceneText("S", R"({"objects": [
      {"id": "s", "name": "Source", "components": [
        {"type": "AudioSource", "clip": "Ding", "playOnAwake": false}]},
      {"id": "m", "name": "Music", "components": [
        {"type": "AudioSource", "clip": "Ding", "loop": true, "volume": 0.5}]},
      {"id": "q", "name": "Quiet", "components": [{"type": "AudioSource"}]}
    ]})");
    source = tw.Object("Source").GetComponent<AudioSource>();
    music = tw.Object("Music").GetComponent<AudioSource>();
  }
  testing_support::TestWorld tw;
  AudioSource* source = nullptr;
  AudioSource* music = nullptr;
};

TEST_F(AudioTest, ANonLoopingSourceStopsWhenItsClipHasPlayedAtItsPitch) {
  struct Case {
    float pitch;
    int framesPlaying;
  };
  // The 0.5 s clip lasts 30 / pitch frames, which gives 30, 15 and 60. Each case ends stopped at
  // time 0, so the next one can reuse the same source.
  for (const Case c : {Case{1, 30}, Case{2, 15}, Case{0.5f, 60}}) {
    SCOPED_TRACE(c.pitch);
    source->pitch = c.pitch;
    source->Play();  // between frames: it moves from the next one on
    // Stops one frame short of the end, so that the next single step has to be the one that
    // finishes the clip. At pitch 2 that is 14 frames, or about 0.467 s of the clip.
    tw.Step(c.framesPlaying - 1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), (c.framesPlaying - 1) * kFrame * c.pitch, 1e-4);
    tw.Step();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0);
  }
}

TEST_F(AudioTest, ALoopingSourceWrapsAndPlaysOnAwake) {
  ASSERT_TRUE(music->isPlaying());  // played when the scene loaded
  // 40 frames are about 0.667 s, so the 0.5 s clip has wrapped once and stands at about 0.167 s.
  tw.Step(40);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 40 * kFrame - 0.5, 1e-4);
  // Switched off it stops; switched on again it plays from the start.
  music->SetEnabled(false);
  EXPECT_FALSE(music->isPlaying());
  music->SetEnabled(true);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->time(), 0);
}

TEST_F(AudioTest, GlobalPauseFreezesPlaybackAndTimeScaleDoesNot) {
  source->Play();
  tw.Step(10);
  // Later checks are relative to this place, about 0.167 s in. The 12 frames played after the
  // pause add 0.2 s, which keeps the clip short of its end.
  const float at = source->time();
  tw->audio().SetPaused(true);
  tw.Step(60);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), at);
  tw->audio().SetPaused(false);
  // Playback follows real time: six frames move it by 0.1 s whether the time scale is 0 or 0.25.
  tw->time().SetTimeScale(0);
  tw.Step(6);
  EXPECT_NEAR(source->time(), at + 6 * kFrame, 1e-4);
  tw->time().SetTimeScale(0.25f);
  tw.Step(6);
  EXPECT_NEAR(source->time(), at + 12 * kFrame, 1e-4);
}

TEST_F(AudioTest, PauseHoldsThePlaceAndSourcesWithoutAClipNeverPlay) {
  source->Play();
  tw.Step(10);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  // These ten frames must not count: after UnPause the time is still that of the ten frames played
  // before Pause.
  tw.Step(10);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 10 * kFrame, 1e-4);

  auto* quiet = tw.Object("Quiet").GetComponent<AudioSource>();
  EXPECT_FALSE(quiet->isPlaying());  // playOnAwake without a clip
  quiet->Play();
  EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioTest, EffectiveVolumeIsSourceTimesMasterAndZeroWhenMuted) {
  struct Case {
    float volume, master;
    bool mute;
    float effective;
  };
  // Both factors are clamped to 0..1 before they are multiplied, so {2, 0.5} gives 1 * 0.5 = 0.5
  // and a master of -1 gives 0. Mute wins over both.
  const Case cases[] = {
      {1, 1, false, 1},   {0.5f, 0.5f, false, 0.25f},
      {0.8f, 1, true, 0}, {2, 0.5f, false, 0.5f},  // source volume clamps to 1
      {1, 3, false, 1},                            // master volume clamps to 1
      {1, -1, false, 0},
  };
  source->Play();
  for (const auto& c : cases) {
    source->volume = c.volume;
    source->mute = c.mute;
    tw->audio().SetMasterVolume(c.master);
    // Asked again after each change. No frame passes between the cases, so the short clip cannot
    // run out, and a voice whose volume is 0 stays in the list.
    const auto voices = tw->audio().Playing();
    // Source comes first although Music started earlier, since the order is that of attaching, not
    // of playing.
    ASSERT_EQ(voices.size(), 2u);  // the source and the music, in attach order
    EXPECT_EQ(voices[0].source, source);
    EXPECT_FLOAT_EQ(voices[0].volume, c.effective) << c.volume << " " << c.master << " " << c.mute;
  }
}

TEST_F(AudioTest, DisablingOrDeactivatingStopsAndOpsRunByName) {
  EXPECT_EQ(tw.Object("Source").SendMessage("Play"), 1);
  EXPECT_TRUE(source->isPlaying());
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  // Enabling alone does not start this source, as its playOnAwake is false, hence the explicit
  // Play.
  source->SetEnabled(true);
  source->Call("Play");
  tw.Object("Source").SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();  // an inactive source does not play
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(tw->log().Contains("cannot play"));

  music->Call("Pause");
  EXPECT_TRUE(music->isPaused());
  music->Call("UnPause");
  music->Call("Stop");
  EXPECT_FALSE(music->isPlaying());
  // Nothing is left to mix: Source is inactive, Music is stopped and Quiet has no clip.
  EXPECT_TRUE(tw->audio().Playing().empty());
}

TEST_F(AudioTest, OneShotsOverlapWithoutTouchingThePlayState) {
  // Music plays from the load on, so it is stopped first. The voices counted below are then the
  // two one-shots alone.
  music->Stop();
  music->PlayOneShot(tw.resources().FindClip("Pop"), 0.5f);
  music->Call("PlayOneShot", std::string("Pop"));
  EXPECT_FALSE(music->isPlaying());
  auto voices = tw->audio().Playing();
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_TRUE(voices[0].oneShot);
  EXPECT_FLOAT_EQ(voices[0].volume, 0.25f);  // source 0.5 times the scale 0.5
  EXPECT_NE(voices[0].id, voices[1].id);
  // "Pop" lasts six frames: after five both one-shots still count, and the sixth ends them
  // together.
  tw.Step(5);
  EXPECT_EQ(music->oneShotCount(), 2);
  tw.Step();
  EXPECT_EQ(music->oneShotCount(), 0);

  music->Call("PlayOneShot", std::string("Nothing"));
  EXPECT_TRUE(tw->log().Contains("no sound \"Nothing\""));
}

}  // namespace
