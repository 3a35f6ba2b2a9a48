// The shipped sounds gathered from the scenes, rendered through the mixer and measured.
#include "app/window/sound_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "game/flow/game_manager.h"
#include "game/sound/sound_manager.h"
#include "platform/backend/headless.h"
#include "platform/backend/scratch_folder.h"
#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/window/mixer.h"

namespace app {

namespace {

// Works out how loud the game's sounds are as played and holds them to limits for peak, balance
// and mix. MakeSoundReport drives the chain: ShippedSounds builds the scenes and prefabs in a
// temporary headless world and keeps one entry a clip, RenderPlayed turns an entry into samples,
// and Measure turns samples into levels. PrintSoundReport only formats the outcome, while
// PrintSoundDetail and WriteWav work straight from a sample buffer. The buffers hold interleaved
// float samples at kRate, with 1.0 as full scale.
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = window::kMixRate;
constexpr int kChannels = window::kMixChannels;

// An amplitude of 0.5 gives about -6 dB. Zero gives minus infinity, which still compares correctly
// in the limit checks and which Fixed can print.
double Db(double amplitude) {
  return amplitude > 0 ? 20 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}

// What one document plays: its audio sources, and its sound manager's loops and clips.
struct Found {
  std::vector<PlayedSound> played;
  std::vector<PlayedSound> managerEffects;  // at volume 1, before the effect level
  std::optional<float> effectLevel;         // the game manager's, when the document has one
};

// Adds to `found` rather than replacing it, so one Found can collect from many documents. A
// document that cannot be instantiated adds nothing.
void Gather(engine::World& world, const nlohmann::json& document, const std::string& where,
            Found& found) {
  engine::Instantiation made;
  try {
    made = engine::InstantiateDocument(world, document, where);
  } catch (const std::exception&) {
    return;  // the scene check reports it
  }
  // The sources a sound manager loops are collected in a first pass over all objects, because a
  // source may come before its manager; the second pass can then tell music from effects.
  std::set<const engine::AudioSource*> loops;
  for (const auto* object : made.created)
    for (const auto& component : object->components()) {
      if (const auto* manager = dynamic_cast<const game::SoundManager*>(component.get())) {
        for (const auto& loop : manager->bgSounds)
          if (loop) loops.insert(loop.get());
        std::vector<const engine::AudioClip*> clips{manager->buttonClickSound, manager->wrongSound,
                                                    manager->PannalCloseClip,
                                                    manager->PannalOpenClip};
        clips.insert(clips.end(), manager->colorClickSound.begin(), manager->colorClickSound.end());
        // Clip slots left unset are skipped. The volume of 1 is a placeholder: the effect level
        // may come from another document, so ShippedSounds fills it in after the gathering.
        for (const auto* clip : clips)
          if (clip)
            found.managerEffects.push_back({clip->name, false, 1, where + ": SoundManager"});
      }
      // With more than one game manager among the documents, the last one gathered sets the level.
      if (const auto* gm = dynamic_cast<const game::GameManager*>(component.get()))
        found.effectLevel = gm->SfxSoundLevel;
    }
  for (const auto* object : made.created)
    for (const auto& component : object->components())
      if (const auto* source = dynamic_cast<const engine::AudioSource*>(component.get());
          source && source->clip)
        found.played.push_back({source->clip->name, loops.count(source) > 0,
                                std::clamp(source->volume, 0.0f, 1.0f),
                                where + ": " + object->name()});
  // Comes last because both passes, and the pointers in `loops`, refer to the created objects.
  world.DiscardDetached(made.created);
}

// The RMS of every window of `frames` frames, `hop` frames apart (past the end counts as
// silence), as powers.
std::vector<double> WindowPowers(const std::vector<float>& stereo, std::size_t frames,
                                 std::size_t hop) {
  const std::size_t total = stereo.size() / kChannels;
  // With running sums, a window's power is one subtraction, whatever its length: the sum at its
  // end less the sum at its start.
  std::vector<double> squares(total + 1, 0);  // running sums of the frames' powers
  for (std::size_t i = 0; i < total; ++i) {
    double p = 0;
    for (int c = 0; c < kChannels; ++c)
      p += double(stereo[i * kChannels + c]) * stereo[i * kChannels + c];
    // Averages over the channels, so a frame with 0.5 in both counts as 0.25, not 0.5.
    squares[i + 1] = squares[i] + p / kChannels;
  }
  std::vector<double> out;
  // The bound of at least 1 yields one window of zero power even for an empty buffer, so callers
  // can take the maximum without a check.
  for (std::size_t start = 0; start < std::max<std::size_t>(total, 1); start += hop) {
    const std::size_t end = std::min(total, start + frames);
    // Divides by the full window length even when the sound ends inside it; that is how the
    // missing part counts as silence.
    out.push_back((squares[end] - squares[std::min(start, end)]) / static_cast<double>(frames));
    // Stops at the first window that reaches the end. Ten frames with a window of 4 and a hop of 2
    // give starts 0, 2, 4 and 6.
    if (start + frames >= total) break;
  }
  return out;
}

// In-place radix-2 transform of a power-of-two length.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Puts the values in bit-reversed order, with j counting as a mirrored i: for n = 8, index 1
  // (001) trades places with 4 (100). The test i < j makes a pair swap once instead of swapping
  // back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Merges neighbouring transforms of half the length into ones of length len, until one spans the
  // whole array. This relies on the reordering above.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Infinities of either sign and NaN all print as "-inf".
std::string Fixed(double v, int decimals = 1) {
  if (!std::isfinite(v)) return "-inf";
  std::ostringstream s;
  s << std::fixed << std::setprecision(decimals) << v;
  return s.str();
}

}  // namespace

// An empty buffer gives zero seconds and levels of minus infinity. The peak is the largest single
// sample of either channel, and the RMS runs over the whole length, pauses included.
Levels Measure(const std::vector<float>& stereo) {
  Levels levels;
  const std::size_t frames = stereo.size() / kChannels;
  levels.seconds = static_cast<double>(frames) / kRate;
  double peak = 0, sum = 0;
  for (const float s : stereo) {
    peak = std::max(peak, static_cast<double>(std::abs(s)));
    sum += double(s) * s;
  }
  levels.peakDb = Db(peak);
  levels.rmsDb = Db(stereo.empty() ? 0 : std::sqrt(sum / static_cast<double>(stereo.size())));
  // Windows of 100 ms start every 10 ms, so a short burst is caught wherever it falls. A sound
  // shorter than the window is diluted: a steady 50 ms tone reads about 3 dB below its own RMS.
  const auto powers = WindowPowers(stereo, kRate / 10, kRate / 100);
  levels.loudestDb = Db(std::sqrt(*std::max_element(powers.begin(), powers.end())));
  return levels;
}

std::vector<PlayedSound> ShippedSounds(const engine::Registry& registry,
                                       engine::Resources& resources) {
  // The scratch folder and the backend are declared before the world that is given them, so they
  // are destroyed after it.
  backend::ScratchFolder scratch("dovrenna-sounds-");
  backend::HeadlessBackend headless(resources.settings().screenSize);
  engine::World world(registry, resources, headless, engine::WorldOptions{scratch.path(), 1});
  Found found;
  for (const auto& scene : world.scenes().buildList()) {
    try {
      Gather(world, world.scenes().Document(scene), scene, found);
    } catch (const engine::SceneError&) {
    }
  }
  for (const auto& path : resources.PrefabPaths()) {
    const engine::Prefab* prefab = resources.LoadPrefab(path);
    if (prefab && prefab->document->is_object() && prefab->document->contains("objects"))
      Gather(world, prefab->document, path, found);
  }
  // Applied only now, when all documents have been read. Without a game manager the effects count
  // at full volume.
  const float level = std::clamp(found.effectLevel.value_or(1.0f), 0.0f, 1.0f);
  for (auto sound : found.managerEffects) {
    sound.volume = level;
    found.played.push_back(sound);
  }
  // One line a clip, at the loudest it is played.
  std::map<std::string, PlayedSound> byClip;
  for (const auto& sound : found.played) {
    // emplace leaves an existing entry alone, so later uses are merged by hand. A clip played at
    // 0.4 in one scene and 0.9 in another is listed at 0.9 with the second place; one use as music
    // makes it music. At equal volume the first place stays.
    auto [it, added] = byClip.emplace(sound.clip, sound);
    if (added) continue;
    it->second.music = it->second.music || sound.music;
    if (sound.volume > it->second.volume) {
      it->second.volume = sound.volume;
      it->second.where = sound.where;
    }
  }
  std::vector<PlayedSound> out;
  for (auto& [name, sound] : byClip) out.push_back(sound);
  // Music comes first; the stable sort keeps the map's order by clip name within both groups.
  std::stable_sort(out.begin(), out.end(),
                   [](const PlayedSound& a, const PlayedSound& b) { return a.music > b.music; });
  return out;
}

// An unknown clip gives an empty buffer. A `seconds` of zero or less means the clip's own length;
// a positive value sets the length of the rendering instead, which lets several sounds be rendered
// equally long and summed.
std::vector<float> RenderPlayed(engine::Resources& resources, const std::string& clip, float volume,
                                bool loop, double seconds) {
  const engine::AudioClip* found = resources.FindClip(clip);
  if (!found) return {};
  engine::Log log;
  window::ClipCache cache(resources.root());
  const auto samples = cache.Ready(*found, log);
  window::Mixer mixer;
  mixer.SetLimiter(false);  // what the sound itself reaches
  mixer.Update({{1, samples, 0, volume, 1, loop}}, false);
  const double length = seconds > 0 ? seconds : samples->seconds();
  return mixer.Render(static_cast<int>(std::lround(length * kRate)));
}

SoundReport MakeSoundReport(const engine::Registry& registry, engine::Resources& resources) {
  SoundReport report;
  // Starts at plus infinity so that the first music's RMS replaces it. If it is still not finite
  // after the loop, there was no music to compare with, or only silence.
  report.musicDb = std::numeric_limits<double>::infinity();
  for (const auto& sound : ShippedSounds(registry, resources)) {
    report.lines.push_back(
        {sound, Measure(RenderPlayed(resources, sound.clip, sound.volume, sound.music))});
    // The quietest music is the reference, which is the strictest choice: with music at -20 and
    // -26 dB, an effect whose loudest 100 ms reach -18 dB counts as 8 dB above.
    if (sound.music) report.musicDb = std::min(report.musicDb, report.lines.back().played.rmsDb);
  }
  if (!std::isfinite(report.musicDb)) report.problems.push_back("no music is played");

  // The worst moment: the loudest music with the two loudest effects on top of it (a tap's pop
  // and a success's chime come together).
  const SoundReport::Line* loudestMusic = nullptr;
  std::vector<const SoundReport::Line*> effects;
  for (const auto& line : report.lines) {
    if (line.played.peakDb > kMaxPeakDbfs)
      report.problems.push_back(line.sound.clip + " peaks at " + Fixed(line.played.peakDb) +
                                " dBFS as " + line.sound.where + " plays it, above " +
                                Fixed(kMaxPeakDbfs) + " dBFS");
    if (line.sound.music) {
      // Pointers into report.lines are kept from here on, so no line may be added after this loop
      // begins; a growing vector would leave them dangling.
      if (!loudestMusic || line.played.loudestDb > loudestMusic->played.loudestDb)
        loudestMusic = &line;
      continue;
    }
    effects.push_back(&line);
    const double above = line.played.loudestDb - report.musicDb;
    if (above > kMaxEffectAboveMusicDb)
      report.problems.push_back(line.sound.clip + " is " + Fixed(above) +
                                " dB above the music as " + line.sound.where +
                                " plays it, more than " + Fixed(kMaxEffectAboveMusicDb));
  }
  // Sorted by peak, not by loudness, because the mix check below is about the highest sample.
  std::sort(effects.begin(), effects.end(),
            [](const auto* a, const auto* b) { return a->played.peakDb > b->played.peakDb; });
  // Each through the mixer and summed here, before the mixer's limiter would step in: the
  // balance itself must leave room.
  std::vector<const SoundReport::Line*> together(
      effects.begin(), effects.begin() + std::min<std::ptrdiff_t>(2, std::ssize(effects)));
  // The mix lasts as long as the longer of the chosen effects, and at least half a second. The
  // music joins `together` only after this, so its own length does not stretch the rendering.
  double seconds = 0.5;
  for (const auto* line : together) seconds = std::max(seconds, line->played.seconds);
  if (loudestMusic) together.push_back(loudestMusic);
  std::vector<float> sum;
  for (const auto* line : together) {
    const auto one =
        RenderPlayed(resources, line->sound.clip, line->sound.volume, line->sound.music, seconds);
    sum.resize(std::max(sum.size(), one.size()), 0);
    // All parts start at frame 0 and are added sample by sample, so peaks that coincide add up:
    // 0.5 and 0.4 make 0.9, about -0.9 dBFS.
    for (std::size_t i = 0; i < one.size(); ++i) sum[i] += one[i];
  }
  report.worstMixPeakDb = Measure(sum).peakDb;
  if (report.worstMixPeakDb > kMaxMixPeakDbfs)
    report.problems.push_back("the loudest music with the two loudest effects peaks at " +
                              Fixed(report.worstMixPeakDb) + " dBFS, above " +
                              Fixed(kMaxMixPeakDbfs) + " dBFS");
  return report;
}

void PrintSoundReport(const SoundReport& report, std::ostream& out) {
  out << std::left << std::setw(18) << "sound" << std::setw(8) << "role" << std::right
      << std::setw(7) << "volume" << std::setw(8) << "length" << std::setw(8) << "peak"
      << std::setw(8) << "RMS" << std::setw(9) << "loudest" << std::setw(12) << "over music"
      << "  played by\n";
  for (const auto& [sound, played] : report.lines) {
    // The length is set to 7 columns plus the "s", which matches the heading's 8.
    out << std::left << std::setw(18) << sound.clip << std::setw(8)
        << (sound.music ? "music" : "effect") << std::right << std::setw(7)
        << Fixed(sound.volume, 2) << std::setw(7) << Fixed(played.seconds, 2) << "s" << std::setw(8)
        << Fixed(played.peakDb) << std::setw(8) << Fixed(played.rmsDb) << std::setw(9)
        << Fixed(played.loudestDb) << std::setw(12)
        << (sound.music ? std::string("") : Fixed(played.loudestDb - report.musicDb)) << "  "
        << sound.where << "\n";
  }
  out << "levels in dBFS as played, through the mixer (before its limiter); loudest: the RMS of "
         "the loudest 100 ms; over music: loudest against the quietest music's RMS ("
      << Fixed(report.musicDb) << " dBFS)\n";
  out << "the loudest music with the two loudest effects together peaks at "
      << Fixed(report.worstMixPeakDb) << " dBFS\n";
  for (const auto& problem : report.problems) out << "problem: " << problem << "\n";
  if (report.problems.empty())
    out << "balanced: no effect more than " << Fixed(kMaxEffectAboveMusicDb, 0)
        << " dB above the music, no sound above " << Fixed(kMaxPeakDbfs, 0)
        << " dBFS, nothing clips where they meet\n";
}

void PrintSoundDetail(const std::string& name, const std::vector<float>& stereo,
                      std::ostream& out) {
  const Levels levels = Measure(stereo);
  out << name << ": " << Fixed(levels.seconds, 2) << " s, peak " << Fixed(levels.peakDb)
      << " dBFS, RMS " << Fixed(levels.rmsDb) << " dBFS, loudest 100 ms " << Fixed(levels.loudestDb)
      << " dBFS\n";
  out << "envelope (dBFS every 50 ms):";
  // Window and hop are equal, so the envelope's steps follow one another without overlap.
  const auto powers = WindowPowers(stereo, kRate / 20, kRate / 20);
  for (const double p : powers) out << " " << Fixed(Db(std::sqrt(p)), 0);
  out << "\n";

  // The spectrum of the mid channel, averaged over Hann-windowed frames.
  constexpr std::size_t kFrame = 4096;
  std::vector<double> power(kFrame / 2, 0);
  const std::size_t frames = stereo.size() / kChannels;
  for (std::size_t start = 0; start < std::max<std::size_t>(frames, 1); start += kFrame / 2) {
    std::vector<std::complex<double>> a(kFrame);
    for (std::size_t i = 0; i < kFrame && start + i < frames; ++i) {
      // Reads exactly two channels, so this part depends on kChannels being 2. Frames past the end
      // keep the zeros that `a` was created with.
      const double mid = (stereo[(start + i) * 2] + stereo[(start + i) * 2 + 1]) / 2.0;
      a[i] = mid * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / kFrame));
    }
    Fft(a);
    // The powers are summed without dividing by the number of frames; only ratios of them are
    // printed, so the scale cancels out.
    for (std::size_t k = 0; k < kFrame / 2; ++k) power[k] += std::norm(a[k]);
  }
  double total = 0, weighted = 0;
  // Bin 0, the constant offset, is left out. Bin k stands for k * kRate / kFrame Hz, and the
  // centroid is the mean frequency weighted by power: 3 parts at 100 Hz and 1 part at 500 Hz give
  // 200 Hz.
  for (std::size_t k = 1; k < kFrame / 2; ++k) {
    total += power[k];
    weighted += power[k] * static_cast<double>(k) * kRate / kFrame;
  }
  out << "spectrum (share of energy by octave band):";
  static constexpr std::array<double, 9> kBands{63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  for (const double centre : kBands) {
    double band = 0;
    for (std::size_t k = 1; k < kFrame / 2; ++k) {
      const double f = static_cast<double>(k) * kRate / kFrame;
      // A band reaches half an octave to both sides, so 1000 Hz covers about 707 to 1414 Hz.
      // Energy below the first band or above the last counts in the total only, so the shares need
      // not add up to 100%.
      if (f >= centre / std::sqrt(2.0) && f < centre * std::sqrt(2.0)) band += power[k];
    }
    out << " " << (centre >= 1000 ? Fixed(centre / 1000, 0) + "k" : Fixed(centre, 0)) << ":"
        << Fixed(total > 0 ? 100 * band / total : 0, 1) << "%";
  }
  out << "\ncentroid " << Fixed(total > 0 ? weighted / total : 0, 0) << " Hz\n";
}

bool WriteWav(const std::filesystem::path& file, const std::vector<float>& stereo) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  // Writes the low byte first by hand, as WAV requires, whatever the byte order of the machine.
  const auto u16 = [&](unsigned v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    out.write(b, 2);
  };
  const auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const auto bytes = static_cast<std::uint32_t>(stereo.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header make 36, plus the samples.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(kChannels);
  u32(kRate);
  u32(kRate * kChannels * 2);
  u16(kChannels * 2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  // Clamping comes before the scaling, so a sample of 1.2 is written as 32767 instead of wrapping
  // round to a negative value.
  for (const float s : stereo)
    u16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
  return static_cast<bool>(out);
}

}  // namespace app
