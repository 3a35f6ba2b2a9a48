// Sound: clips made once into the mixing format (from inside the asset folder), and the
// mixer's streams as the engine's list of playing sounds drives them (start, volume, loop,
// end, pause, stop).
#include "platform/window/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using nlohmann::json;
using window::ClipSamples;
using window::kMixRate;
using window::Mixer;

// A clip whose frame i holds i / 100000 in both channels, so a mixed value tells the position.
std::shared_ptr<const ClipSamples> Ramp(int frames) {
  auto clip = std::make_shared<ClipSamples>();
  for (int i = 0; i < frames; ++i) {
    clip->samples.push_back(i / 100000.0f);
    clip->samples.push_back(i / 100000.0f);
  }
  return clip;
}

std::shared_ptr<const ClipSamples> Constant(float value, int frames) {
  auto clip = std::make_shared<ClipSamples>();
  clip->samples.assign(static_cast<std::size_t>(frames) * 2, value);
  return clip;
}

std::vector<float> MixFrames(Mixer& mixer, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, -9.0f);
  mixer.Mix(out.data(), frames);
  return out;
}

void WriteWav8(const std::filesystem::path& file, int rate, const std::vector<std::uint8_t>& data) {
  std::ofstream out(file, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + static_cast<std::uint32_t>(data.size()));
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate));  // bytes a second
  u16(1);
  u16(8);
  out.write("data", 4);
  u32(static_cast<std::uint32_t>(data.size()));
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

TEST(Sound, ClipsAreMadeOnceInTheMixingFormat) {
  testing_support::TempFolder folder;
  WriteWav8(folder.path() / "click.wav", 24000, std::vector<std::uint8_t>(2400, 0xC0));  // 0.1 s
  engine::Log log;
  window::ClipCache cache(folder.path());
  const engine::AudioClip click{"Click", 0.1f, json{{"file", "click.wav"}}};
  const auto clip = cache.Of(click, log);
  EXPECT_NEAR(static_cast<double>(clip->frames()), 0.1 * kMixRate, 8);
  EXPECT_NEAR(clip->samples[clip->samples.size() / 2], 0.5f, 0.01f);
  EXPECT_NEAR(clip->samples[clip->samples.size() / 2 + 1], 0.5f, 0.01f);
  EXPECT_EQ(cache.Of(click, log), clip) << "decoded once";

  const engine::AudioClip chime{
      "Chime", 0.3f, json::parse(R"({"notes": [{"note": "E5", "length": 0.1}, {"note": "C5",
                                                "length": 0.2}]})")};
  EXPECT_EQ(cache.Of(chime, log)->frames(), static_cast<std::size_t>(0.3 * kMixRate));
  EXPECT_TRUE(log.Lines().empty());

  // A clip that cannot be decoded is one warning and silence.
  engine::AudioClip broken{"Ding", 1, json{{"file", "absent.wav"}}};
  EXPECT_EQ(cache.Of(broken, log)->frames(), 0u);
  EXPECT_EQ(cache.Of(broken, log)->frames(), 0u);
  EXPECT_EQ(log.Count("sound \"Ding\""), 1u);
  const engine::AudioClip away{"Away", 1, json{{"file", "../click.wav"}}};
  EXPECT_EQ(cache.Of(away, log)->frames(), 0u);
  EXPECT_EQ(log.Count("sound \"Away\": the path \"../click.wav\" leaves the asset folder"), 1u);
  // One the loader refused has been reported already.
  engine::AudioClip refused{"Refused", 0, json{{"tone", {{"freq", 0}}}}};
  refused.problem = "tone: \"freq\" is a number from 20 to 20000";
  EXPECT_EQ(cache.Of(refused, log)->frames(), 0u);
  EXPECT_EQ(log.Count("Refused"), 0u);
}

TEST(Sound, TheMixerPlaysOneStreamPerSoundAtItsVolume) {
  Mixer mixer;
  mixer.Update(
      {{1, Constant(0.25f, 1000), 0, 1, 1, false}, {2, Constant(0.5f, 1000), 0, 0.5f, 1, false}},
      false);
  auto out = MixFrames(mixer, 100);
  EXPECT_NEAR(out[0], 0.5f, 1e-5);
  EXPECT_NEAR(out[199], 0.5f, 1e-5);

  // A sound starts where the engine has it; a playing one keeps its own place.
  mixer.Update({{3, Ramp(48000), 0.5, 1, 1, false}}, false);
  EXPECT_NEAR(MixFrames(mixer, 1)[0], 24000 / 100000.0f, 1e-6);
  mixer.Update({{3, Ramp(48000), 0.51, 1, 1, false}}, false);
  EXPECT_NEAR(MixFrames(mixer, 1)[0], 24001 / 100000.0f, 1e-6) << "small drift is ignored";
  mixer.Update({{3, Ramp(48000), 0.9, 1, 1, false}}, false);
  EXPECT_NEAR(MixFrames(mixer, 1)[0], 43200 / 100000.0f, 1e-6) << "a large one is followed";

  // Pitch moves faster through the clip.
  mixer.Update({{4, Ramp(48000), 0, 1, 2, false}}, false);
  out = MixFrames(mixer, 3);
  EXPECT_NEAR(out[4], 4 / 100000.0f, 1e-6);

  // A sound no longer listed stops, fading out over the next buffer (no click); the list may
  // be empty.
  mixer.Update({}, false);
  EXPECT_EQ(mixer.streamCount(), 0u);
  out = MixFrames(mixer, 10);
  EXPECT_GT(out[0], 0);
  EXPECT_EQ(out[18], 0);
  EXPECT_EQ(MixFrames(mixer, 10)[0], 0);
}

TEST(Sound, LoopsWrapOneShotsEndAndThePauseHoldsEverything) {
  Mixer mixer;
  const auto clip = Ramp(100);
  mixer.Update({{1, clip, 0, 1, 1, true}, {2, Constant(0.5f, 50), 0, 1, 1, false}}, false);
  auto out = MixFrames(mixer, 130);
  EXPECT_NEAR(out[2 * 20], 20 / 100000.0f + 0.5f, 1e-5);
  EXPECT_NEAR(out[2 * 120], 20 / 100000.0f, 1e-5) << "looped round; the one-shot is over";

  // Paused: silence, and every place is kept.
  mixer.Update({{1, clip, 0.0006, 1, 1, true}}, true);
  EXPECT_EQ(MixFrames(mixer, 50)[0], 0);
  mixer.Update({{1, clip, 0.0006, 1, 1, true}}, false);
  EXPECT_NEAR(MixFrames(mixer, 1)[0], 30 / 100000.0f, 1e-5);

  // A volume change is ramped over one buffer, not jumped.
  mixer.Update({{5, Constant(0.8f, 1000), 0, 1, 1, false}}, false);
  MixFrames(mixer, 10);
  mixer.Update({{5, Constant(0.8f, 1000), 0, 0, 1, false}}, false);
  out = MixFrames(mixer, 10);
  EXPECT_NEAR(out[0], 0.72f, 1e-5);
  EXPECT_NEAR(out[18], 0, 1e-5);
}

TEST(Sound, SoundsThatMeetAreTurnedDownTogetherRatherThanClipped) {
  Mixer mixer;
  const int tenth = kMixRate / 10;
  mixer.Update({{1, Constant(0.7f, tenth), 0, 1, 1, false},
                {2, Constant(0.7f, tenth), 0, 1, 1, false},
                {3, Constant(0.2f, kMixRate * 2), 0, 1, 1, false}},
               false);
  auto out = mixer.Render(tenth);
  EXPECT_LE(*std::max_element(out.begin(), out.end()), Mixer::kLimit + 1e-6f);
  EXPECT_NEAR(out[out.size() / 2], Mixer::kLimit, 1e-4) << "1.6 in all, held at the limit";
  // Once the loud ones are over the quiet one comes back up to its own level, smoothly.
  out = mixer.Render(tenth);
  EXPECT_LT(out[0], 0.2f * 0.7f);
  for (std::size_t i = 2; i < out.size(); i += 2) ASSERT_GE(out[i], out[i - 2] - 1e-7f) << i;
  out = mixer.Render(kMixRate / 2);
  EXPECT_NEAR(out.back(), 0.2f, 0.002f);
}

TEST(Sound, ALongClipIsMadeAsideAndItsStreamWaitsSilentForIt) {
  testing_support::TempFolder folder;
  engine::Log log;
  window::ClipCache cache(folder.path());
  const engine::AudioClip tune{"Tune", 12,
                               json::parse(R"({"tune": {"tempo": 120, "loop": true, "parts": [
          {"instrument": "pad", "notes": "C4+E4+G4:4 F4+A4+C5:4 G4+B4+D5:4 C4+E4+G4:12"}]}})")};
  ASSERT_GT(tune.length, window::ClipCache::kMakeAsideSeconds);
  const auto first = cache.Of(tune, log);  // never waits
  const auto ready = cache.Ready(tune, log);
  EXPECT_EQ(ready->frames(), static_cast<std::size_t>(12 * kMixRate));
  EXPECT_TRUE(first->frames() == 0 || first == ready);
  EXPECT_EQ(cache.Of(tune, log), ready) << "made once";

  // The mixer keeps a stream whose clip is still being made, silent, then plays it from
  // where the engine has it.
  Mixer mixer;
  mixer.Update({{1, std::make_shared<ClipSamples>(), 0.5, 1, 1, true}}, false);
  EXPECT_EQ(mixer.streamCount(), 1u);
  EXPECT_EQ(MixFrames(mixer, 100)[10], 0);
  mixer.Update({{1, Ramp(48000), 0.5, 1, 1, true}}, false);
  EXPECT_NEAR(MixFrames(mixer, 1)[0], 24000 / 100000.0f, 1e-6);
}

}  // namespace
