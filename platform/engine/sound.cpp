// Sound entries read and checked, the synthesiser (oscillators, band-passed noise, the fades)
// and the WAV decoder with its conversion to the clip format.
#include "platform/engine/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
// ParseSound refuses a frequency outside these limits, so what reaches the generators stays under
// 24000 Hz, half of kClipRate.
constexpr double kMinFreq = 20, kMaxFreq = 20000;
// Holds for a lone tone, a sweep and the sum of a melody's notes. Sixty seconds come to 2,880,000
// frames, or 5,760,000 floats once doubled to stereo.
constexpr double kMaxClipSeconds = 60;
// Applies to a note or rest inside "notes"; a lone tone may last up to kMaxClipSeconds.
constexpr double kMaxNoteSeconds = 10;
constexpr std::size_t kMaxChord = 8;
// 240 and 960 frames at kClipRate; AddVoice shortens them for brief notes.
constexpr double kAttackSeconds = 0.005, kReleaseSeconds = 0.020;
constexpr double kMaxWavSeconds = 600;
// How wide the band of a noise is: the quality of each of its two filters (higher is
// narrower).
constexpr double kNoiseQ = 1.0;

// Stream formatting keeps limits readable in messages: 20000 prints as 20000 and 0.01 as 0.01,
// where std::to_string would add six decimals.
std::string Format(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Reads an optional number and checks it against an inclusive range. `what` names the enclosing
// object and opens the error message.
double Number(const nlohmann::json& obj, const char* key, double fallback, double min, double max,
              const std::string& what) {
  // The fallback is returned without a range check, so a caller that passes one outside its range
  // must know that the member is there.
  if (!obj.contains(key)) return fallback;
  const auto& v = obj[key];
  // The type test has to come first: get<double> on a string or object would throw the JSON
  // library's own exception instead of a SoundError.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min ||
      v.get<double>() > max)
    throw SoundError(what + ": \"" + key + "\" is a number from " + Format(min) + " to " +
                     Format(max));
  return v.get<double>();
}

// An absent shape means a sine. A value that is not a string matches none of the names and ends at
// the throw, like a misspelt one.
Waveform ParseShape(const nlohmann::json& obj, const std::string& what) {
  if (!obj.contains("shape")) return Waveform::Sine;
  const auto& v = obj["shape"];
  const std::string shape = v.is_string() ? v.get<std::string>() : "";
  if (shape == "sine") return Waveform::Sine;
  if (shape == "square") return Waveform::Square;
  if (shape == "triangle") return Waveform::Triangle;
  if (shape == "noise") return Waveform::Noise;
  throw SoundError(what + ": \"shape\" is \"sine\", \"square\", \"triangle\" or \"noise\"");
}

// Without this check a misspelt optional member would go unnoticed: {"freq": 440, "vol": 1} would
// play at the default volume.
void OnlyMembers(const nlohmann::json& obj, std::initializer_list<const char*> allowed,
                 const std::string& what) {
  for (const auto& item : obj.items()) {
    const std::string& key = item.key();
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
      throw SoundError(what + ": unknown member \"" + key + "\"");
  }
}

// The finiteness test matters for NaN, which compares false with both limits and would otherwise
// pass. Pitches relies on that to refuse values that are not numbers.
double Frequency(double hz, const std::string& what, const std::string& member) {
  if (!std::isfinite(hz) || hz < kMinFreq || hz > kMaxFreq)
    throw SoundError(what + ": \"" + member + "\" is a frequency from " + Format(kMinFreq) +
                     " to " + Format(kMaxFreq) + " Hz");
  return hz;
}

// "freq": HZ or [HZ, ...], or "note": NAME or [NAME, ...]: the frequencies of a note or chord.
std::vector<double> Pitches(const nlohmann::json& note, const std::string& what) {
  const bool byFreq = note.contains("freq"), byName = note.contains("note");
  if (byFreq && byName) throw SoundError(what + ": give \"freq\" or \"note\", not both");
  // Neither member given: one voice at 440 Hz. The result is never empty, since an empty list of
  // frequencies is how a Note says it is a rest.
  if (!byFreq && !byName) return {440};
  const std::string member = byFreq ? "freq" : "note";
  const auto& v = note[member];
  const auto one = [&](const nlohmann::json& j) {
    // A value that is not a number is turned into NaN, so Frequency refuses it with the same
    // message as one out of range.
    if (byFreq) return Frequency(j.is_number() ? j.get<double>() : std::nan(""), what, member);
    if (!j.is_string())
      throw SoundError(what + ": \"note\" is a name such as \"C5\", \"F#4\" or \"Bb3\"");
    try {
      // A well-formed name can still be refused here: "C0" is about 16.35 Hz, below kMinFreq.
      return Frequency(NoteFrequency(j.get<std::string>()), what, member);
    } catch (const SoundError& e) {
      throw SoundError(what + ": \"note\": " + e.what());
    }
  };
  if (!v.is_array()) return {one(v)};
  // A list of one is accepted and gives the same result as the bare value.
  if (v.empty() || v.size() > kMaxChord)
    throw SoundError(what + ": a chord (\"" + member + "\" as a list) has 1 to " +
                     std::to_string(kMaxChord) + " notes");
  std::vector<double> out;
  for (const auto& j : v) out.push_back(one(j));
  return out;
}

// Reads one element of "notes", either a rest or a sounding note. `what` carries its position,
// counted from 0.
Note ParseNote(const nlohmann::json& j, const std::string& what) {
  if (!j.is_object())
    throw SoundError(what + ": a note is an object such as {\"note\": \"C5\", \"length\": 0.2}");
  Note note;
  // A rest takes no other member. Its freqs stay empty, so Synthesize adds no voice but still
  // moves the time on by its length.
  if (j.contains("rest")) {
    OnlyMembers(j, {"rest"}, what);
    note.length = Number(j, "rest", 0, 0.001, kMaxNoteSeconds, what);
    return note;
  }
  OnlyMembers(j, {"freq", "note", "length", "shape", "volume"}, what);
  note.freqs = Pitches(j, what);
  note.length = Number(j, "length", 0.25, 0.01, kMaxNoteSeconds, what);
  note.shape = ParseShape(j, what);
  note.volume = Number(j, "volume", 0.5, 0, 1, what);
  return note;
}

// A tone becomes a melody of one note, so it shares the synthesis of "notes". It takes a single
// "freq" only, neither a chord nor a note name.
Melody ParseTone(const nlohmann::json& tone, double defaultLength) {
  if (!tone.is_object()) throw SoundError("\"tone\" is an object such as {\"freq\": 440}");
  OnlyMembers(tone, {"freq", "length", "shape", "volume"}, "tone");
  Note note;
  note.freqs = {Number(tone, "freq", 440, kMinFreq, kMaxFreq, "tone")};
  // The tone's own length wins over `defaultLength`, which ParseSound takes from the "length"
  // beside the tone.
  note.length = Number(tone, "length", defaultLength, 0.01, kMaxClipSeconds, "tone");
  note.shape = ParseShape(tone, "tone");
  note.volume = Number(tone, "volume", 0.5, 0, 1, "tone");
  return Melody{{note}};
}

Melody ParseNotes(const nlohmann::json& notes) {
  if (!notes.is_array() || notes.empty())
    throw SoundError("\"notes\" is a list of notes such as [{\"note\": \"C5\"}]");
  Melody melody;
  for (std::size_t i = 0; i < notes.size(); ++i)
    melody.notes.push_back(ParseNote(notes[i], "note " + std::to_string(i)));
  // Each note passed its own limit in ParseNote, but the sum can still be too long: seven notes of
  // 10 s make 70 s.
  if (melody.length() > kMaxClipSeconds)
    throw SoundError("\"notes\" last " + Format(melody.length()) + " s, more than " +
                     Format(kMaxClipSeconds));
  // A melody without a single pitch would be a silent clip, so it is refused.
  if (std::all_of(melody.notes.begin(), melody.notes.end(),
                  [](const Note& n) { return n.freqs.empty(); }))
    throw SoundError("\"notes\" are all rests");
  return melody;
}

Sweep ParseSweep(const nlohmann::json& j) {
  if (!j.is_object())
    throw SoundError("\"sweep\" is an object such as {\"from\": 200, \"to\": 800}");
  OnlyMembers(j, {"from", "to", "length", "shape", "volume"}, "sweep");
  // Both ends are required before Number reads them: its fallback of 0 skips the range check, and
  // a glide to or from 0 Hz has no finite ratio of pitches.
  for (const char* key : {"from", "to"})
    if (!j.contains(key)) throw SoundError(std::string("sweep: \"") + key + "\" is missing");
  Sweep s;
  s.from = Number(j, "from", 0, kMinFreq, kMaxFreq, "sweep");
  s.to = Number(j, "to", 0, kMinFreq, kMaxFreq, "sweep");
  s.length = Number(j, "length", 0.5, 0.01, kMaxClipSeconds, "sweep");
  s.shape = ParseShape(j, "sweep");
  s.volume = Number(j, "volume", 0.5, 0, 1, "sweep");
  return s;
}

// White noise from a small generator of its own, so a clip is the same every time.
class NoiseSource {
 public:
  // A state of 0 would stay 0 through the shifts and exclusive ors below, so a zero seed is
  // replaced by 1.
  explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 1) {}
  // A xorshift step. The state is never 0, so the result lies strictly between -1 and 1. The order
  // of the three shifts is part of the generator; changing it changes the noise of existing clips.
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
  // Filters one sample. The coefficients are worked out afresh at each call because the centre may
  // have moved, while the two state values carry on, so a sweep passes through without a jump.
  double Process(double x, double centre) {
    // The tangent grows without bound as the centre nears half the sample rate; the cap at 0.45 of
    // the rate (21600 Hz) keeps it finite.
    const double g = std::tan(kPi * std::min(centre, 0.45 * kClipRate) / kClipRate);
    const double k = 1 / kNoiseQ;
    const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // Both states are updated only after v1 and v2 have been computed from the old ones.
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    // v1 is the band-pass output with a gain of 1/k at the centre; the factor k brings that to 1.
    return k * v1;
  }

 private:
  double ic1_ = 0, ic2_ = 0;
};

// One sample, from -1 to 1, of a periodic shape after `cycles` periods. Only the fraction counts,
// so 2.25 periods give the same as 0.25.
double Wave(Waveform shape, double cycles) {
  const double phase = cycles - std::floor(cycles);  // 0..1 through a period
  switch (shape) {
    case Waveform::Sine:
      return std::sin(2 * kPi * phase);
    case Waveform::Square:
      return phase < 0.5 ? 1 : -1;
    case Waveform::Triangle:
      // Rises from -1 at phase 0 through 0 at a quarter to 1 at a half, then falls back.
      return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    // Noise has no period; AddVoice makes it from NoiseSource instead.
    case Waveform::Noise:
      break;
  }
  return 0;
}

// A pitch that glides evenly (in pitch, not in hertz) from `from` to `to` over `frames`.
struct Glide {
  double from, to;
  std::size_t frames;
  // Equal steps in frames are equal ratios in frequency: from 200 to 800 Hz over 3 frames, the
  // middle frame is at 400 Hz, not 500. The last frame is at `to`.
  double At(std::size_t i) const {
    // With fewer than two frames the division by frames - 1 below would fail.
    if (from == to || frames < 2) return from;
    return from * std::pow(to / from, static_cast<double>(i) / static_cast<double>(frames - 1));
  }
  // Periods gone by at frame i: the integral of the frequency, in closed form.
  double Cycles(std::size_t i) const {
    // The phase has to be this integral and not At(i) times the time, because in a glide that
    // product would run ahead of or behind the pitch meant.
    const double t = static_cast<double>(i) / kClipRate;
    if (from == to || frames < 2) return from * t;
    const double span = static_cast<double>(frames - 1) / kClipRate;
    const double rate = std::log(to / from) / span;
    // The frequency at time t is from * exp(rate * t), and this is its integral from 0 to t.
    // `rate` is chosen so that the frequency reaches `to` at the last frame.
    return from * (std::exp(rate * t) - 1) / rate;
  }
};

// Adds one voice to `mono` from frame `start`: its waveform at `volume`, faded in and out.
void AddVoice(std::vector<double>& mono, std::size_t start, const Glide& pitch, Waveform shape,
              double volume, std::uint32_t seed) {
  const std::size_t n = pitch.frames;
  std::vector<double> voice(n);
  if (shape == Waveform::Noise) {
    // Two band-passes in a row, so the band has steep sides and is heard as a pitch.
    NoiseSource noise(seed);
    // The filters and the noise belong to this voice alone, so nothing carries over from one note
    // to the next.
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
  // For a short voice each fade is cut to half its length: a note of 0.01 s has 480 frames, so
  // both fades take 240 and meet in the middle.
  const double attack = std::min(kAttackSeconds * kClipRate, half);
  const double release = std::min(kReleaseSeconds * kClipRate, half);
  // The second condition stops a voice at the end of the buffer.
  for (std::size_t i = 0; i < n && start + i < mono.size(); ++i) {
    const double in = attack > 0 ? static_cast<double>(i) / attack : 1;
    const double out = release > 0 ? static_cast<double>(n - 1 - i) / release : 1;
    // Added, not assigned, so the voices of a chord sum. The smallest factor wins where the fades
    // overlap; it is 0 on the first and last frame of a faded voice.
    mono[start + i] += voice[i] * volume * std::min({1.0, in, out});
  }
}

// Rounds to the nearest frame, so 0.25 s is 12000 frames.
std::size_t FramesAt(double seconds) {
  return static_cast<std::size_t>(std::llround(seconds * kClipRate));
}

ClipSamples Stereo(const std::vector<double>& mono) {
  ClipSamples out;
  out.samples.resize(mono.size() * kClipChannels);
  for (std::size_t i = 0; i < mono.size(); ++i)
    out.samples[i * 2] = out.samples[i * 2 + 1] = static_cast<float>(mono[i]);
  return out;
}

std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of 128 or
// more would be shifted into the sign bit.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct WavLayout {
  WavFormat format;
  std::size_t data = 0;  // where the samples start
};

// Walks the chunks of the file, then checks the format and size before anything reads samples.
// ReadWavFormat and DecodeWav both come through here, so they accept and refuse the same files.
WavLayout ReadLayout(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* b = bytes.data();
  const std::size_t size = bytes.size();
  // The size is tested first, so the comparisons never read past a short file.
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    throw SoundError("not a WAV file (it does not begin with a RIFF WAVE header)");
  const std::uint8_t* fmt = nullptr;
  std::size_t fmtSize = 0, data = 0, dataSize = 0;
  bool hasData = false;
  for (std::size_t at = 12; at + 8 <= size;) {
    const std::string id(reinterpret_cast<const char*>(b + at), 4);
    const std::size_t chunk = U32(b + at + 4), body = at + 8;
    // The loop condition gives body <= size, so the subtraction cannot wrap. Comparing this way
    // also avoids a sum of body and chunk.
    if (chunk > size - body) {
      if (id == "data")
        throw SoundError("the sound data is cut short: the file ends " +
                         std::to_string(chunk - (size - body)) + " bytes early");
      throw SoundError("damaged: the \"" + id + "\" chunk runs past the end of the file");
    }
    // The first "fmt " and the first "data" chunk count; later ones and chunks of other kinds are
    // skipped. Their order in the file does not matter.
    if (id == "fmt " && !fmt) {
      fmt = b + body;
      fmtSize = chunk;
    } else if (id == "data" && !hasData) {
      hasData = true;
      data = body;
      dataSize = chunk;
    }
    // Chunks are padded to an even length: one of 5 bytes takes 6. If the pad byte of the last
    // chunk is absent, `at` lands one past the end and the loop stops.
    at = body + chunk + (chunk & 1);
  }
  if (!fmt) throw SoundError("damaged: it has no \"fmt \" chunk");
  if (!hasData) throw SoundError("damaged: it has no \"data\" chunk (no sound)");
  if (fmtSize < 16) throw SoundError("damaged: its \"fmt \" chunk is too short");

  unsigned tag = U16(fmt);
  if (tag == 0xFFFE) {  // the extensible header names the real format in its sub-format
    if (fmtSize < 40) throw SoundError("damaged: its extensible \"fmt \" chunk is too short");
    // The first four bytes of the sub-format identifier hold the same kind of tag as a plain
    // header.
    tag = U32(fmt + 24);
  }
  WavLayout out;
  auto& f = out.format;
  f.channels = U16(fmt + 2);
  // Capped so that the value fits an int without turning negative; a capped rate is still far
  // above the limit checked below and is refused there.
  f.rate = static_cast<int>(std::min<std::uint32_t>(U32(fmt + 4), 1u << 30));
  const unsigned blockAlign = U16(fmt + 12);
  f.bits = U16(fmt + 14);
  f.isFloat = tag == 3;
  if (tag != 1 && tag != 3)
    throw SoundError("its samples are compressed (format " + std::to_string(tag) +
                     "); only PCM and float WAV files are read");
  if (f.channels != 1 && f.channels != 2)
    throw SoundError("only mono and stereo sounds are read; it has " + std::to_string(f.channels) +
                     " channels");
  if (f.rate < 1000 || f.rate > 384000)
    throw SoundError("its rate of " + std::to_string(f.rate) +
                     " frames a second is not one from 1000 to 384000");
  const bool goodBits = f.isFloat ? (f.bits == 32 || f.bits == 64)
                                  : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  if (!goodBits)
    throw SoundError("its samples of " + std::to_string(f.bits) + " bits" +
                     (f.isFloat ? " (floats)" : "") + " are not read");
  // The checks above leave 1 or 2 channels and whole bytes, so this is at least 1 and can divide
  // the data size. 16-bit stereo takes 4 bytes.
  const unsigned frameBytes = static_cast<unsigned>(f.channels * f.bits / 8);
  if (blockAlign != frameBytes)
    throw SoundError("damaged: its header says " + std::to_string(blockAlign) +
                     " bytes a frame where its format takes " + std::to_string(frameBytes));
  if (dataSize % frameBytes != 0)
    throw SoundError("damaged: its sound data ends in the middle of a frame");
  f.frames = dataSize / frameBytes;
  if (f.frames == 0) throw SoundError("it holds no sound (its data is empty)");
  if (f.seconds() > kMaxWavSeconds)
    throw SoundError("it lasts " + Format(f.seconds()) + " s, more than " + Format(kMaxWavSeconds));
  out.data = data;
  return out;
}

// Converts the little-endian sample at `p` to about -1 to 1. ReadLayout has limited `bits` to the
// widths handled here.
double SampleAt(const std::uint8_t* p, const WavFormat& f) {
  if (f.isFloat) {
    double v = 0;
    if (f.bits == 32) {
      float x;
      // Copied bytewise because the sample may lie at any address, aligned for a float or not.
      std::memcpy(&x, p, 4);
      v = x;
    } else {
      std::memcpy(&v, p, 8);
    }
    // Infinities and NaN become silence, and floats beyond full scale are clipped.
    return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0;
  }
  switch (f.bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128; the wider ones are signed.
      return (static_cast<int>(p[0]) - 128) / 128.0;
    case 16:
      return static_cast<std::int16_t>(U16(p)) / 32768.0;
    case 24: {
      std::int32_t v = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
      // Extends the sign of 24 bits to 32: 0xFFFFFF is 16777215, and less 16777216 that is -1.
      if (v & 0x800000) v -= 0x1000000;
      return v / 8388608.0;
    }
    default:
      return static_cast<std::int32_t>(U32(p)) / 2147483648.0;
  }
}

}  // namespace

double Melody::length() const {
  double total = 0;
  for (const auto& n : notes) total += n.length;
  return total;
}

double NoteFrequency(const std::string& name) {
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  const auto bad = [&] {
    return SoundError("\"" + name + "\" is not a note name such as \"C5\", \"F#4\" or \"Bb3\"");
  };
  if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') throw bad();
  int semitone = kSemitones[name[0] - 'A'];
  std::size_t at = 1;
  if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
  // Exactly one digit must remain. For "C#" the first test already fails, so nothing is read past
  // the name.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') throw bad();
  const int octave = name[at] - '0';
  // Twelve keys to an octave: C5 gives 6 * 12 + 0 = 72, three above A4, about 523.25 Hz. An
  // accidental may cross the octave, so "Cb4" is the same key as "B3".
  const int key = (octave + 1) * 12 + semitone;  // 69 is A4
  return 440.0 * std::exp2((key - 69) / 12.0);
}

SoundSource ParseSound(const nlohmann::json& entry) {
  if (!entry.is_object())
    throw SoundError("a sound is an object such as {\"tone\": {\"freq\": 440}}");
  OnlyMembers(entry, {"file", "tone", "notes", "sweep", "length"}, "a sound");
  int kinds = 0;
  // Counts which of the four sources are present; only a count of 1 goes on, so the branches below
  // can test them in turn.
  for (const char* key : {"file", "tone", "notes", "sweep"}) kinds += entry.contains(key);
  if (kinds != 1)
    throw SoundError(std::string(kinds ? "give only one" : "give one") +
                     " of \"file\", \"tone\", \"notes\" and \"sweep\"");
  if (entry.contains("length") && !entry.contains("tone"))
    throw SoundError(
        "\"length\" beside the source is a tone's default length; a file, notes "
        "and a sweep have their own");
  if (entry.contains("file")) {
    const auto& f = entry["file"];
    if (!f.is_string() || f.get<std::string>().empty())
      throw SoundError("\"file\" is the path of a WAV file in the asset folder");
    return SoundFile{f.get<std::string>()};
  }
  if (entry.contains("tone"))
    return ParseTone(entry["tone"], Number(entry, "length", 0.5, 0.01, kMaxClipSeconds, "a sound"));
  if (entry.contains("notes")) return ParseNotes(entry["notes"]);
  return ParseSweep(entry["sweep"]);
}

ClipSamples Synthesize(const Melody& melody) {
  std::vector<double> mono(FramesAt(melody.length()));
  double time = 0;
  std::uint32_t seed = 0x9e3779b9u;
  for (const auto& note : melody.notes) {
    // Starts are rounded from the running sum of seconds and not added up in frames, so rounding
    // errors do not pile up over a long melody.
    const std::size_t start = FramesAt(time);
    time += note.length;
    if (start >= mono.size()) break;
    // The end is rounded from the same sum as the next note's start, so notes meet without a gap
    // or an overlap.
    const std::size_t frames = std::min(FramesAt(time), mono.size()) - start;
    // The notes of a chord share the note's volume.
    const double share =
        note.volume / static_cast<double>(std::max<std::size_t>(1, note.freqs.size()));
    // Each voice takes the next seed, so the noise voices of a chord differ from one another.
    for (const double freq : note.freqs)
      AddVoice(mono, start, Glide{freq, freq, frames}, note.shape, share, seed++);
  }
  return Stereo(mono);
}

ClipSamples Synthesize(const Sweep& sweep) {
  std::vector<double> mono(FramesAt(sweep.length));
  AddVoice(mono, 0, Glide{sweep.from, sweep.to, mono.size()}, sweep.shape, sweep.volume,
           0x2545f491u);
  return Stereo(mono);
}

WavFormat ReadWavFormat(std::span<const std::uint8_t> bytes) {
  return ReadLayout(bytes).format;
}

// Decodes and resamples in one pass: each output frame is mixed from the source frames on either
// side of its time.
ClipSamples DecodeWav(std::span<const std::uint8_t> bytes) {
  const WavLayout layout = ReadLayout(bytes);
  const WavFormat& f = layout.format;
  const std::size_t frameBytes = static_cast<std::size_t>(f.channels * f.bits / 8);
  const std::size_t sampleBytes = static_cast<std::size_t>(f.bits / 8);
  const std::uint8_t* data = bytes.data() + layout.data;
  const auto sample = [&](std::size_t frame, int channel) {
    const int c = std::min(channel, f.channels - 1);  // mono plays on both sides
    return SampleAt(data + frame * frameBytes + static_cast<std::size_t>(c) * sampleBytes, f);
  };
  // To the clip rate, each frame read between the two source frames around it.
  const std::size_t frames = std::max<std::size_t>(
      1,
      static_cast<std::size_t>(std::llround(static_cast<double>(f.frames) * kClipRate / f.rate)));
  // Source frames per output frame. From 24000 Hz it is 0.5, so output frame 3 reads at 1.5,
  // halfway between source frames 1 and 2.
  const double step = static_cast<double>(f.rate) / kClipRate;
  ClipSamples out;
  out.samples.resize(frames * kClipChannels);
  for (std::size_t i = 0; i < frames; ++i) {
    const double at = static_cast<double>(i) * step;
    const std::size_t k = std::min(static_cast<std::size_t>(at), f.frames - 1);
    // After the last source frame both neighbours are that frame, so its value is held.
    const std::size_t k1 = std::min(k + 1, f.frames - 1);
    const double t = at - static_cast<double>(k);
    for (int c = 0; c < kClipChannels; ++c) {
      const double a = sample(k, c), b = sample(k1, c);
      out.samples[i * kClipChannels + static_cast<std::size_t>(c)] =
          static_cast<float>(a + (b - a) * t);
    }
  }
  return out;
}

std::vector<std::uint8_t> ReadSoundFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SoundError("the sound file " + file.string() + " cannot be read");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) throw SoundError("the sound file " + file.string() + " cannot be read");
  return bytes;
}

ClipSamples LoadWav(const std::filesystem::path& file) {
  const auto bytes = ReadSoundFile(file);
  // Adds the file's name to errors of decoding; ReadSoundFile already puts it in its own.
  try {
    return DecodeWav(bytes);
  } catch (const SoundError& e) {
    throw SoundError("the sound file " + file.string() + ": " + e.what());
  }
}

}  // namespace engine
