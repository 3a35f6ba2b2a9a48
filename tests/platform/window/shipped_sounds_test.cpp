// The shipped sounds as a child hears them, rendered through the mixer: every effect within
// 10 dB of the music, nothing clipping alone or where the loudest meet; and the report that
// says so names an effect that is too loud or clips.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "app/window/sound_report.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "tests/support/harness.h"

namespace {

// One problem a line, so a report without problems gives an empty string, which the cases below
// compare against.
std::string Problems(const app::SoundReport& report) {
  std::string text;
  for (const auto& p : report.problems) text += p + "\n";
  return text;
}

// Runs the report on an asset folder, shipped or written by WriteGame. The component types are
// registered before the report is made, since it works from the registry as well as the assets.
app::SoundReport ReportOn(const std::filesystem::path& assets) {
  engine::Resources resources(assets);
  engine::Registry registry;
  app::RegisterAllTypes(registry);
  return app::MakeSoundReport(registry, resources);
}

TEST(ShippedSounds, EveryEffectSitsWithinTenDecibelsOfTheMusicAndNothingClips) {
  const auto report = ReportOn(DOVRENNA_SOURCE_ASSETS);
  EXPECT_TRUE(report.problems.empty()) << Problems(report);
  int music = 0, effects = 0;
  for (const auto& [sound, played] : report.lines) {
    SCOPED_TRACE(sound.clip + " (" + sound.where + ")");
    EXPECT_GT(played.seconds, 0) << "it sounds";
    EXPECT_LE(played.peakDb, app::kMaxPeakDbfs);
    // Music is the level the effects are measured against, so it gets a length check in place of
    // the loudness limit.
    if (sound.music) {
      ++music;
      EXPECT_GT(played.seconds, 15) << "a tune long enough not to nag";
    } else {
      ++effects;
      // Subtracting decibels compares the two as a ratio; an effect quieter than the music gives a
      // negative number and passes.
      EXPECT_LE(played.loudestDb - report.musicDb, app::kMaxEffectAboveMusicDb);
    }
  }
  // The loop would pass on an empty report, so these counts make sure that sounds were really
  // found.
  EXPECT_GE(music, 2) << "the home page's tune and the kitchen's";
  EXPECT_GE(effects, 30);
  // Sounds that each stay under their own peak limit can still add up past full scale when they
  // overlap.
  EXPECT_LE(report.worstMixPeakDb, app::kMaxMixPeakDbfs);
}

// A game of one scene: the sound manager's music and one effect, each at its source's volume.
void WriteGame(const std::filesystem::path& folder, const std::string& effect, double volume) {
  // An ofstream does not create folders, so this comes before any file is opened.
  std::filesystem::create_directories(folder / "scenes");
  std::ofstream(folder / "project.json") << R"({"scenes": ["Startup"]})";
  // The effect is pasted in as raw JSON, so it must be a complete value. Each unnamed stream
  // closes at the end of its statement, leaving the file complete for ReportOn.
  std::ofstream(folder / "sounds.json") << R"({
    "Tune": {"tune": {"tempo": 120, "loop": true, "parts": [
      {"instrument": "pluck", "volume": 0.1, "notes": "C4 E4 G4 E4"}]}},
    "Effect": )" << effect << "}";
  std::ofstream(folder / "scenes" / "Startup.json") << R"({"objects": [
    {"id": "sm", "components": [{"type": "SoundManager", "bgSounds": [{"ref": "music"}]}]},
    {"id": "music", "parent": "sm", "components": [
      {"type": "AudioSource", "clip": "Tune", "loop": true, "volume": 0.5}]},
    {"id": "fx", "name": "Ding", "components": [
      {"type": "AudioSource", "clip": "Effect", "playOnAwake": false, "volume": )"
                                                    << volume << "}]}]}";
}

TEST(ShippedSounds, TheReportNamesAnEffectTooFarAboveTheMusicOrOneThatClips) {
  struct Case {
    const char* effect;
    double volume;
    std::vector<std::string> problems;  // fragments, in order
  };
  // The last two cases share one full-scale square wave: a source volume of 0.02 lowers it by
  // about 34 dB (20 * log10(0.02)), enough to clear both complaints.
  const std::vector<Case> cases = {
      {R"({"tone": {"freq": 880, "length": 0.3, "instrument": "bell", "volume": 0.05}})", 1, {}},
      {R"({"tone": {"freq": 880, "length": 0.3, "instrument": "bell", "volume": 0.5}})",
       1,
       {"Effect is ", " dB above the music as Startup: Ding plays it"}},
      {R"({"tone": {"freq": 880, "length": 0.3, "shape": "square", "volume": 1}})",
       1,
       {"Effect peaks at 0.0 dBFS as Startup: Ding plays it", "Effect is "}},
      {R"({"tone": {"freq": 880, "length": 0.3, "shape": "square", "volume": 1}})", 0.02, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + " at " + std::to_string(c.volume));
    testing_support::TempFolder folder;
    WriteGame(folder.path(), c.effect, c.volume);
    const auto report = ReportOn(folder.path());
    // Fatal on a mismatch, because both entries are indexed next: the music first, then the
    // effect.
    ASSERT_EQ(report.lines.size(), 2u);
    EXPECT_TRUE(report.lines[0].sound.music);
    EXPECT_FLOAT_EQ(report.lines[1].sound.volume, static_cast<float>(c.volume));
    const std::string text = Problems(report);
    // Each search starts where the last match began, so the fragments must turn up in the order
    // listed.
    std::size_t at = 0;
    for (const auto& fragment : c.problems) {
      at = text.find(fragment, at);
      ASSERT_NE(at, std::string::npos) << fragment << " in:\n" << text;
    }
    if (c.problems.empty()) {
      EXPECT_EQ(text, "");
    }
  }
}

}  // namespace
