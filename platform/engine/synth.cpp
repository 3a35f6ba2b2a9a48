// The synthesiser behind sound.h: oscillators and band-passed noise for the plain shapes,
// additive instruments that strike, decay and ring on, a small room, and tunes whose parts
// play together (a loop's ends folded round so it repeats without a seam).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/engine/sound.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAttackSeconds = 0.005, kReleaseSeconds = 0.020;
// How wide the band of a noise is: the quality of each of its two filters (higher is
// narrower).
constexpr double kNoiseQ = 1.0;
// After its ring an instrument's note has fallen by this factor (about 50 dB), and the last
// few milliseconds fade it to nothing.
constexpr double kRingFall = 300;
constexpr double kRingFadeSeconds = 0.01;
// The room: how long its echo takes to fall by 60 dB, and how much of it a one-shot keeps.
constexpr double kRoomSeconds = 1.0;
constexpr double kRoomTailSeconds = 0.8;

// Interleaved stereo being summed.
using Mix = std::vector<double>;

std::size_t FramesAt(double seconds) {
  return static_cast<std::size_t>(std::llround(seconds * kClipRate));
}

// White noise from a small generator of its own, so a clip is the same every time.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 1) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1;
  }

 private:
  std::uint32_t state_;
};

// A state-variable band-pass whose centre may move from one sample to the next; its gain
// at the centre is 1.
class BandPass {
 public:
  double Process(double x, double centre) {
    const double g = std::tan(kPi * std::min(centre, 0.45 * kClipRate) / kClipRate);
    const double k = 1 / kNoiseQ;
    const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return k * v1;
  }

 private:
  double ic1_ = 0, ic2_ = 0;
};

double Wave(Waveform shape, double cycles) {
  const double phase = cycles - std::floor(cycles);  // 0..1 through a period
  switch (shape) {
    case Waveform::Sine:
      return std::sin(2 * kPi * phase);
    case Waveform::Square:
      return phase < 0.5 ? 1 : -1;
    case Waveform::Triangle:
      return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Waveform::Noise:
      break;
  }
  return 0;
}

// A pitch that glides evenly (in pitch, not in hertz) from `from` to `to` over `frames`.
struct Glide {
  double from, to;
  std::size_t frames;
  double At(std::size_t i) const {
    if (from == to || frames < 2) return from;
    return from * std::pow(to / from, static_cast<double>(i) / static_cast<double>(frames - 1));
  }
  // Periods gone by at frame i: the integral of the frequency, in closed form.
  double Cycles(std::size_t i) const {
    const double t = static_cast<double>(i) / kClipRate;
    if (from == to || frames < 2) return from * t;
    const double span = static_cast<double>(frames - 1) / kClipRate;
    const double rate = std::log(to / from) / span;
    return from * (std::exp(rate * t) - 1) / rate;
  }
};

// Where a sound sits between the speakers: never louder on one side than in the middle.
struct Pan {
  double left, right;
  explicit Pan(double pan) : left(1 - std::max(0.0, pan)), right(1 + std::min(0.0, pan)) {}
};

void AddFrame(Mix& mix, std::size_t frame, double value, const Pan& pan) {
  if (frame * 2 + 1 >= mix.size()) return;
  mix[frame * 2] += value * pan.left;
  mix[frame * 2 + 1] += value * pan.right;
}

// A plain shape from frame `start`: its waveform at `volume`, faded in and out within it.
void AddShape(Mix& mix, std::size_t start, const Glide& pitch, Waveform shape, double volume,
              double attackSeconds, double releaseSeconds, const Pan& pan, std::uint32_t seed) {
  const std::size_t n = pitch.frames;
  std::vector<double> voice(n);
  if (shape == Waveform::Noise) {
    // Two band-passes in a row, so the band has steep sides and is heard as a pitch.
    NoiseSource noise(seed);
    BandPass first, second;
    double peak = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double centre = pitch.At(i);
      voice[i] = second.Process(first.Process(noise.Next(), centre), centre);
      peak = std::max(peak, std::abs(voice[i]));
    }
    // Noise has no natural level: its loudest moment is the volume.
    if (peak > 0)
      for (auto& v : voice) v /= peak;
  } else {
    for (std::size_t i = 0; i < n; ++i) voice[i] = Wave(shape, pitch.Cycles(i));
  }
  const double half = static_cast<double>(n) / 2;
  const double attack = std::min(attackSeconds * kClipRate, half);
  const double release = std::min(releaseSeconds * kClipRate, half);
  for (std::size_t i = 0; i < n; ++i) {
    const double in = attack > 0 ? static_cast<double>(i) / attack : 1;
    const double out = release > 0 ? static_cast<double>(n - 1 - i) / release : 1;
    AddFrame(mix, start + i, voice[i] * volume * std::min({1.0, in, out}), pan);
  }
}

// ---- Instruments ----

// One cycle of a waveform, read with linear interpolation.
class CycleTable {
 public:
  // The harmonics' amplitudes (the first is the fundamental), scaled so the peak is 1.
  explicit CycleTable(const std::vector<double>& harmonics) {
    double peak = 0;
    for (std::size_t i = 0; i < kSize; ++i) {
      double v = 0;
      for (std::size_t h = 0; h < harmonics.size(); ++h)
        v += harmonics[h] * std::sin(2 * kPi * static_cast<double>((h + 1) * i) / kSize);
      table_[i] = v;
      peak = std::max(peak, std::abs(v));
    }
    for (auto& v : table_) v /= peak > 0 ? peak : 1;
    table_[kSize] = table_[0];
    top_ = static_cast<double>(harmonics.size());
  }
  // At a phase from 0 up to 1.
  double operator()(double phase) const {
    const double at = phase * kSize;
    const auto k = static_cast<std::size_t>(at);
    const double t = at - static_cast<double>(k);
    return table_[k] + (table_[k + 1] - table_[k]) * t;
  }
  double top() const { return top_; }  // its highest harmonic

 private:
  static constexpr std::size_t kSize = 2048;
  std::array<double, kSize + 1> table_{};
  double top_ = 1;
};

const CycleTable& PureSine() {
  static const CycleTable table({1});
  return table;
}

struct Partial {
  double ratio;  // of the note's frequency, away from the harmonics
  double amp;    // against the harmonics' peak of 1
  double decay;  // seconds to fall to 1/e
};

// A soft timbre: its harmonics start bright and settle into mellow ones (the higher ones die
// first, as a struck or plucked thing's do), the whole fading while held unless it sustains;
// a few partials off the harmonics give a bell or a wooden bar its colour.
struct Timbre {
  CycleTable bright, mellow;
  double brightDecay = 0;  // seconds for the bright harmonics to give way to the mellow ones
  double decay = 0;        // seconds to fall to 1/e while held; 0: it holds
  std::vector<Partial> partials;
  double attack = 0.005;  // seconds to full strength
  double ring = 0.2;      // seconds it rings on once let go
  double vibrato = 0;     // depth in semitones, coming in after a moment; 0: none
  double chorus = 0;      // cents between two copies a little apart in pitch; 0: one copy
};

std::vector<double> Falling(int count, double tilt) {
  std::vector<double> out;
  for (int n = 1; n <= count; ++n) out.push_back(std::pow(n, -tilt));
  return out;
}

const Timbre& TimbreOf(Instrument instrument) {
  // Soft timbres for a child's ears: few and gentle upper partials, which fade first.
  static const std::array<Timbre, 6> kTimbres{{
      // Bell: a celesta's sweet harmonics with a touch of a bell's inharmonic ones.
      {.bright = CycleTable({1, 0.3, 0.1}),
       .mellow = CycleTable({1, 0.1}),
       .brightDecay = 0.3,
       .decay = 1.4,
       .partials = {{4.16, 0.06, 0.18}, {5.43, 0.03, 0.12}},
       .attack = 0.002,
       .ring = 0.9},
      // Marimba: a wooden bar's round fundamental and its quickly gone fourth partial.
      {.bright = CycleTable({1, 0.05}),
       .mellow = CycleTable({1}),
       .brightDecay = 0.2,
       .decay = 0.45,
       .partials = {{3.93, 0.2, 0.07}},
       .attack = 0.002,
       .ring = 0.25},
      // Pluck: a soft string, its higher harmonics dying first.
      {.bright = CycleTable(Falling(8, 1.4)),
       .mellow = CycleTable({1, 0.25, 0.08}),
       .brightDecay = 0.25,
       .decay = 1.3,
       .attack = 0.003,
       .ring = 0.35},
      // Flute: nearly a sine, breathing in and singing with a little vibrato.
      {.bright = CycleTable({1, 0.16, 0.05, 0.02}),
       .mellow = CycleTable({1, 0.16, 0.05, 0.02}),
       .attack = 0.06,
       .ring = 0.12,
       .vibrato = 0.12},
      // Pad: a warm chord bed, two copies gently apart, swelling in and out.
      {.bright = CycleTable(Falling(7, 1.6)),
       .mellow = CycleTable(Falling(7, 1.6)),
       .attack = 0.25,
       .ring = 0.7,
       .chorus = 8},
      // Bass: round and plucked.
      {.bright = CycleTable({1, 0.4, 0.15, 0.05}),
       .mellow = CycleTable({1, 0.2}),
       .brightDecay = 0.3,
       .decay = 2.0,
       .attack = 0.006,
       .ring = 0.15},
  }};
  return kTimbres[static_cast<std::size_t>(instrument)];
}

// The table to read at `freq`: the richest one whose harmonics stay well below the top of
// what the clip's rate can hold.
const CycleTable& Fitting(const CycleTable& table, const CycleTable& fallback, double freq) {
  const double limit = 0.45 * kClipRate;
  if (freq * table.top() < limit) return table;
  if (freq * fallback.top() < limit) return fallback;
  return PureSine();
}

// One strike of an instrument from frame `start`: held for `held` seconds (its pitch gliding
// as `pitch` says), then ringing on for `ring`.
void AddStrike(Mix& mix, std::size_t start, const Glide& pitch, const Timbre& timbre, double volume,
               double held, double attack, double ring, const Pan& pan) {
  const double heldFrames = held * kClipRate;
  const std::size_t frames = FramesAt(held + ring);
  const double ringFrames = ring * kClipRate;
  const double ringStep = std::exp(-std::log(kRingFall) / std::max(ringFrames, 1.0));
  const double fadeFrames = std::min(kRingFadeSeconds * kClipRate, ringFrames);
  const double attackFrames = attack * kClipRate;
  const double highest = std::max(pitch.from, pitch.to);
  const CycleTable& bright = Fitting(timbre.bright, timbre.mellow, highest);
  const CycleTable& mellow = Fitting(timbre.mellow, PureSine(), highest);
  const auto stepOf = [](double decay) {
    return decay > 0 ? std::exp(-1 / (decay * kClipRate)) : 1.0;
  };
  double total = 1;
  for (const auto& p : timbre.partials) total += p.amp;
  const int copies = timbre.chorus > 0 ? 2 : 1;
  const double gain = volume / copies / total;
  const bool glides = pitch.from != pitch.to;
  const CycleTable& sine = PureSine();
  const std::size_t room = mix.size() / 2 > start ? mix.size() / 2 - start : 0;
  const std::size_t end = std::min(frames, room);
  double* out = mix.data() + start * 2;
  const auto wrap = [](double phase) {
    return phase >= 1 ? phase - static_cast<long>(phase) : phase;
  };
  for (int copy = 0; copy < copies; ++copy) {
    const double detune =
        copies == 1 ? 1 : std::exp2((copy == 0 ? -0.5 : 0.5) * timbre.chorus / 1200);
    struct Live {
      double ratio, level, step, phase;
    };
    std::vector<Live> partials;
    for (const auto& p : timbre.partials)
      if (highest * p.ratio < 0.45 * kClipRate)
        partials.push_back({p.ratio, p.amp, stepOf(p.decay), 0});
    double phase = copy * 0.37;  // the copies start apart, so they do not cancel
    double level = 1, brightness = 1, ringLevel = 1;
    const double levelStep = stepOf(timbre.decay), brightStep = stepOf(timbre.brightDecay);
    for (std::size_t i = 0; i < end; ++i) {
      double freq = (glides ? pitch.At(std::min(i, pitch.frames - 1)) : pitch.from) * detune;
      if (timbre.vibrato > 0) {
        const double t = static_cast<double>(i) / kClipRate;
        const double depth = timbre.vibrato * std::clamp((t - 0.15) / 0.3, 0.0, 1.0);
        freq *= 1 + depth * (0.6931471805599453 / 12) * sine(wrap(5.2 * t));
      }
      double value = (brightness * bright(phase) + (1 - brightness) * mellow(phase)) * level;
      for (auto& p : partials) {
        value += p.level * sine(p.phase);
        p.level *= p.step;
        p.phase = wrap(p.phase + freq * p.ratio / kClipRate);
      }
      phase = wrap(phase + freq / kClipRate);
      level *= levelStep;
      brightness *= brightStep;
      double envelope = gain;
      if (static_cast<double>(i) < attackFrames) {
        const double rise = static_cast<double>(i) / attackFrames;
        envelope *= rise * rise * (3 - 2 * rise);  // a smooth rise
      }
      if (static_cast<double>(i) >= heldFrames) {
        ringLevel *= ringStep;
        const double left = static_cast<double>(frames - 1 - i);
        envelope *= ringLevel * (fadeFrames > 0 ? std::min(1.0, left / fadeFrames) : 0.0);
      }
      out[i * 2] += value * envelope * pan.left;
      out[i * 2 + 1] += value * envelope * pan.right;
    }
  }
}

double AttackOf(const Note& note) {
  return note.attack.value_or(note.instrument ? TimbreOf(*note.instrument).attack : kAttackSeconds);
}

double ReleaseOf(const std::optional<Instrument>& instrument,
                 const std::optional<double>& release) {
  return release.value_or(instrument ? RingSeconds(*instrument) : kReleaseSeconds);
}

// A line of notes one after the other from frame `start`; returns the frame after its last.
std::size_t AddLine(Mix& mix, std::size_t start, const std::vector<Note>& notes,
                    std::uint32_t& seed) {
  double time = static_cast<double>(start) / kClipRate;
  for (const auto& note : notes) {
    const std::size_t at = FramesAt(time);
    const double held = note.length * note.gate;
    const std::size_t heldFrames = FramesAt(time + held) - at;
    time += note.length;
    if (note.freqs.empty()) continue;
    const Pan pan(note.pan);
    // The notes of a chord share the note's volume.
    const double share =
        note.volume / static_cast<double>(std::max<std::size_t>(1, note.freqs.size()));
    for (const double freq : note.freqs) {
      const Glide pitch{freq, freq, heldFrames};
      if (note.instrument)
        AddStrike(mix, at, pitch, TimbreOf(*note.instrument), share, held, AttackOf(note),
                  ReleaseOf(note.instrument, note.release), pan);
      else
        AddShape(mix, at, pitch, note.shape, share, AttackOf(note),
                 ReleaseOf(note.instrument, note.release), pan, seed++);
    }
  }
  return FramesAt(time);
}

// A small room: four damped combs side by side, then two all-passes, for each ear (the right
// one's delays a little longer, so the echo is wide).
class Room {
 public:
  Room() {
    static constexpr std::array<std::size_t, 4> kCombs{1693, 1759, 1621, 1549};
    static constexpr std::array<std::size_t, 2> kAllPasses{607, 479};
    for (int side = 0; side < 2; ++side) {
      const std::size_t spread = side ? 23 : 0;
      for (std::size_t c = 0; c < kCombs.size(); ++c) {
        auto& comb = combs_[side][c];
        comb.line.assign(kCombs[c] + spread, 0);
        comb.feedback = std::pow(
            10.0, -3.0 * static_cast<double>(comb.line.size()) / (kRoomSeconds * kClipRate));
      }
      for (std::size_t a = 0; a < kAllPasses.size(); ++a)
        allPasses_[side][a].line.assign(kAllPasses[a] + spread, 0);
    }
  }
  // The echo of one frame of one ear.
  double Process(int side, double in) {
    double out = 0;
    for (auto& comb : combs_[side]) {
      const double delayed = comb.line[comb.at];
      comb.low = delayed * (1 - kDamping) + comb.low * kDamping;
      comb.line[comb.at] = in + comb.low * comb.feedback;
      if (++comb.at == comb.line.size()) comb.at = 0;
      out += delayed;
    }
    out *= 0.25;
    for (auto& pass : allPasses_[side]) {
      const double delayed = pass.line[pass.at];
      pass.line[pass.at] = out + delayed * 0.5;
      if (++pass.at == pass.line.size()) pass.at = 0;
      out = delayed - out * 0.5;
    }
    return out;
  }

 private:
  static constexpr double kDamping = 0.35;  // the echo loses its highs first
  struct Comb {
    std::vector<double> line;
    std::size_t at = 0;
    double feedback = 0, low = 0;
  };
  struct AllPass {
    std::vector<double> line;
    std::size_t at = 0;
  };
  std::array<std::array<Comb, 4>, 2> combs_;
  std::array<std::array<AllPass, 2>, 2> allPasses_;
};

// Adds the room's echo to `mix`. For a loop, the echo of its end is carried round to its
// start: the room hears the loop twice and the second time is kept.
void AddRoom(Mix& mix, double amount, bool loop) {
  if (amount <= 0 || mix.empty()) return;
  Room room;
  const double wet = amount * 0.6;
  std::vector<double> echo(mix.size());
  for (int pass = loop ? 0 : 1; pass < 2; ++pass)
    for (std::size_t i = 0; i < mix.size(); ++i)
      echo[i] = room.Process(static_cast<int>(i & 1), mix[i]);
  for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += echo[i] * wet;
}

ClipSamples ToClip(const Mix& mix) {
  ClipSamples out;
  out.samples.resize(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) out.samples[i] = static_cast<float>(mix[i]);
  return out;
}

}  // namespace

double RingSeconds(Instrument instrument) {
  return TimbreOf(instrument).ring;
}

double Note::sounding() const {
  return length * gate + (instrument ? release.value_or(RingSeconds(*instrument)) : 0);
}

double Melody::length() const {
  double time = 0, end = 0;
  for (const auto& n : notes) {
    if (!n.freqs.empty()) end = std::max(end, time + n.sounding());
    time += n.length;
  }
  return std::max(time, end);
}

double Tune::beats() const {
  double longest = 0;
  for (const auto& part : parts) {
    double time = 0;
    for (const auto& n : part) time += n.length;
    longest = std::max(longest, time);
  }
  return longest;
}

double Tune::length() const {
  if (loop) return beats();
  double end = 0;
  for (const auto& part : parts) {
    Melody line{part};
    end = std::max(end, line.length());
  }
  return end + (reverb > 0 ? kRoomTailSeconds : 0);
}

ClipSamples Synthesize(const Melody& melody) {
  Mix mix(FramesAt(melody.length()) * 2);
  std::uint32_t seed = 0x9e3779b9u;
  AddLine(mix, 0, melody.notes, seed);
  return ToClip(mix);
}

ClipSamples Synthesize(const Sweep& sweep) {
  const std::size_t frames = FramesAt(sweep.length);
  Mix mix(frames * 2);
  const Glide pitch{sweep.from, sweep.to, frames};
  if (sweep.instrument) {
    // The glide ends the sound: it is let go in time to ring out within its length.
    const double ring = std::min(ReleaseOf(sweep.instrument, sweep.release), sweep.length / 2);
    AddStrike(mix, 0, pitch, TimbreOf(*sweep.instrument), sweep.volume, sweep.length - ring,
              sweep.attack.value_or(TimbreOf(*sweep.instrument).attack), ring, Pan(0));
  } else {
    AddShape(mix, 0, pitch, sweep.shape, sweep.volume, sweep.attack.value_or(kAttackSeconds),
             sweep.release.value_or(kReleaseSeconds), Pan(0), 0x2545f491u);
  }
  return ToClip(mix);
}

ClipSamples Synthesize(const Tune& tune) {
  const std::size_t frames = FramesAt(tune.length());
  // Room for every note to ring out; a loop's overhang is folded back onto its start.
  double overhang = 0;
  for (const auto& part : tune.parts) overhang = std::max(overhang, Melody{part}.length());
  Mix mix(std::max(frames, FramesAt(overhang)) * 2);
  std::uint32_t seed = 0x51ed270bu;
  for (const auto& part : tune.parts) AddLine(mix, 0, part, seed);
  if (tune.loop && frames > 0) {
    for (std::size_t i = frames * 2; i < mix.size(); ++i) mix[i % (frames * 2)] += mix[i];
  }
  mix.resize(frames * 2);
  AddRoom(mix, tune.reverb, tune.loop);
  return ToClip(mix);
}

}  // namespace engine
