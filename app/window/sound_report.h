// The game's sounds as a child hears them: every clip the shipped scenes play, at the level
// its source plays it, rendered offline through the window's mixer and measured (peak, RMS and
// the loudest tenth of a second, in dBFS), with the balance the game keeps between its music
// and its effects. Behind `dovrenna-sounds` and the test that holds the balance.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {
class Registry;
class Resources;
}  // namespace engine

namespace app {

// The balance: no effect's loudest tenth of a second is more than this above the quietest
// music's level, no sound as played peaks above kMaxPeakDbfs, and the loudest music with the
// two loudest effects does not pass full scale even before the mixer's limiter.
inline constexpr double kMaxEffectAboveMusicDb = 10;
inline constexpr double kMaxPeakDbfs = -1;
inline constexpr double kMaxMixPeakDbfs = 0;

// A clip as the game plays it.
struct PlayedSound {
  std::string clip;
  bool music = false;  // a background loop of the sound manager
  float volume = 0;    // the loudest volume a source plays it at (times the effect level)
  std::string where;   // the first place that plays it at that volume ("Scene2: StepChime")
};

// Levels in dBFS of interleaved stereo samples; -inf for silence.
struct Levels {
  double seconds = 0;
  double peakDb = 0;     // the largest sample
  double rmsDb = 0;      // over the whole clip (a tune: one time round)
  double loudestDb = 0;  // the RMS of its loudest 100 ms
};
Levels Measure(const std::vector<float>& stereo);

// Every clip the shipped scenes and prefabs play: the sound manager's loops (music) and
// interface sounds (at the game manager's effect level), and each audio source's clip, built
// from the files without running any component. Sorted music first, then by name.
std::vector<PlayedSound> ShippedSounds(const engine::Registry& registry,
                                       engine::Resources& resources);

// One clip at `volume` through the window's mixer in the device's buffer size, from its start
// for `seconds` (its own length when 0), as the audio callback would hear it but for the
// limiter, which is off so that what the sound itself reaches is measured.
std::vector<float> RenderPlayed(engine::Resources& resources, const std::string& clip, float volume,
                                bool loop, double seconds = 0);

struct SoundReport {
  struct Line {
    PlayedSound sound;
    Levels played;
  };
  std::vector<Line> lines;
  double musicDb = 0;  // the quietest music's RMS
  // The peak of the loudest music and the two loudest effects starting together, summed
  // before the mixer's limiter (which keeps what is heard below kLimit whatever meets).
  double worstMixPeakDb = 0;
  std::vector<std::string> problems;  // what breaks the balance, one line each
};
SoundReport MakeSoundReport(const engine::Registry& registry, engine::Resources& resources);
void PrintSoundReport(const SoundReport& report, std::ostream& out);

// The loudness over time (every 50 ms) and across octave bands of one rendered sound.
void PrintSoundDetail(const std::string& name, const std::vector<float>& stereo, std::ostream& out);
// 16-bit stereo PCM at the mixer's rate; false when the file cannot be written.
bool WriteWav(const std::filesystem::path& file, const std::vector<float>& stereo);

}  // namespace app
