// Sound entries read and checked (tones, notes, sweeps and tunes in their note text), and the
// WAV decoder with its conversion to the clip format. The synthesiser is synth.cpp.
#include "platform/engine/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace {

// Turns a sound entry in JSON into a SoundSource, and the bytes of a WAV file into interleaved
// stereo floats at the clip rate. ParseSound finds the one source member present and hands it to
// the parser of that kind, which reads members through shared helpers for ranges, voicing and
// unknown names. WAV bytes pass through ReadLayout first, so the sample reader works on a header
// already checked. Failed checks are thrown as SoundError, with text that callers prefix to say
// where the problem lies. No state is kept between calls.
constexpr double kMinFreq = 20, kMaxFreq = 20000;
constexpr double kMaxClipSeconds = 60;
// Also the upper limit of "attack" and "release", in ParseVoicing.
constexpr double kMaxNoteSeconds = 10;
// Holds for both ways to write a chord: the JSON list in Pitches and the "+" form in ParseBeat.
constexpr std::size_t kMaxChord = 8;
constexpr double kMaxWavSeconds = 600;
constexpr std::size_t kMaxParts = 8;
// Rests count towards this, bar lines do not.
constexpr std::size_t kMaxPartNotes = 4096;
constexpr double kMaxBeats = 64;  // one note of a tune

// Stream formatting keeps the messages short: 20000 prints as "20000", where std::to_string would
// give "20000.000000".
std::string Format(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Reads an optional number, both limits included. The fallback is returned without a range check,
// so a caller whose fallback lies outside the range must make sure the member is present first, as
// ParseSweep does for "from" and "to".
double Number(const nlohmann::json& obj, const char* key, double fallback, double min, double max,
              const std::string& what) {
  // Must come before the lookup: on a const object, operator[] with a missing key is undefined
  // behaviour.
  if (!obj.contains(key)) return fallback;
  const auto& v = obj[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min ||
      v.get<double>() > max)
    throw SoundError(what + ": \"" + key + "\" is a number from " + Format(min) + " to " +
                     Format(max));
  return v.get<double>();
}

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

// The names accepted for "instrument". The error text in ParseVoicing lists them separately, so a
// new instrument has to be added in both places.
constexpr std::pair<const char*, Instrument> kInstruments[] = {
    {"bell", Instrument::Bell},   {"marimba", Instrument::Marimba}, {"pluck", Instrument::Pluck},
    {"flute", Instrument::Flute}, {"pad", Instrument::Pad},         {"bass", Instrument::Bass}};

// What a note, tone, sweep or part sounds like: a shape or an instrument, and its fades.
struct Voicing {
  Waveform shape = Waveform::Sine;
  // Unset means the shape is what sounds.
  std::optional<Instrument> instrument;
  std::optional<double> attack, release;
};

// Reads the members that tones, notes, sweeps and parts have in common. With an instrument the
// shape stays at its default, Sine, which is then not used; with neither member the result is a
// sine.
Voicing ParseVoicing(const nlohmann::json& obj, const std::string& what) {
  Voicing v;
  if (obj.contains("instrument")) {
    if (obj.contains("shape"))
      throw SoundError(what + ": give \"shape\" or \"instrument\", not both");
    const auto& name = obj["instrument"];
    for (const auto& [key, instrument] : kInstruments)
      if (name.is_string() && name.get<std::string>() == key) v.instrument = instrument;
    // Reached with nothing found both for an unknown name and for a value that is not a string.
    if (!v.instrument)
      throw SoundError(what +
                       ": \"instrument\" is \"bell\", \"marimba\", \"pluck\", \"flute\", "
                       "\"pad\" or \"bass\"");
  } else {
    v.shape = ParseShape(obj, what);
  }
  // The key's first letter picks the field to fill. An absent member leaves its field unset, which
  // differs from a fade of 0, so the fallback passed to Number here is never used.
  for (const char* key : {"attack", "release"})
    if (obj.contains(key))
      (key[0] == 'a' ? v.attack : v.release) = Number(obj, key, 0, 0.001, kMaxNoteSeconds, what);
  return v;
}

// Overwrites just the four voicing fields; pitch, length and volume stay as the caller set them.
// Sweep is a separate type, so ParseSweep copies the same four by hand, and a new voicing field
// needs adding in both.
void Apply(const Voicing& v, Note& note) {
  note.shape = v.shape;
  note.instrument = v.instrument;
  note.attack = v.attack;
  note.release = v.release;
}

// Rejects misspelt members, which would otherwise be ignored and leave a default in place: "volum"
// would play at volume 0.5. A parser that learns a new member must add it to its list here too.
void OnlyMembers(const nlohmann::json& obj, std::initializer_list<const char*> allowed,
                 const std::string& what) {
  for (const auto& item : obj.items()) {
    const std::string& key = item.key();
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
      throw SoundError(what + ": unknown member \"" + key + "\"");
  }
}

// Limits are inclusive. Names are held to them as well when they come through Pitches: "C0" is a
// valid name but about 16.35 Hz, below the lowest frequency allowed.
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
  // With neither member the note is A4.
  if (!byFreq && !byName) return {440};
  const std::string member = byFreq ? "freq" : "note";
  const auto& v = note[member];
  // Converts one element, whether it stands alone or in a list. A "freq" that is not a number
  // becomes NaN, so Frequency rejects it with the same message as one out of range.
  const auto one = [&](const nlohmann::json& j) {
    if (byFreq) return Frequency(j.is_number() ? j.get<double>() : std::nan(""), what, member);
    if (!j.is_string())
      throw SoundError(what + ": \"note\" is a name such as \"C5\", \"F#4\" or \"Bb3\"");
    try {
      return Frequency(NoteFrequency(j.get<std::string>()), what, member);
    } catch (const SoundError& e) {
      throw SoundError(what + ": \"note\": " + e.what());
    }
  };
  if (!v.is_array()) return {one(v)};
  // An empty list must not get through: a Note without frequencies means a rest.
  if (v.empty() || v.size() > kMaxChord)
    throw SoundError(what + ": a chord (\"" + member + "\" as a list) has 1 to " +
                     std::to_string(kMaxChord) + " notes");
  std::vector<double> out;
  for (const auto& j : v) out.push_back(one(j));
  return out;
}

Note ParseNote(const nlohmann::json& j, const std::string& what) {
  if (!j.is_object())
    throw SoundError(what + ": a note is an object such as {\"note\": \"C5\", \"length\": 0.2}");
  Note note;
  // A rest is a Note whose freqs stay empty. It accepts no other member, so {"rest": 1, "volume":
  // 0.2} is an error.
  if (j.contains("rest")) {
    OnlyMembers(j, {"rest"}, what);
    note.length = Number(j, "rest", 0, 0.001, kMaxNoteSeconds, what);
    return note;
  }
  OnlyMembers(j, {"freq", "note", "length", "shape", "instrument", "volume", "attack", "release"},
              what);
  note.freqs = Pitches(j, what);
  note.length = Number(j, "length", 0.25, 0.01, kMaxNoteSeconds, what);
  Apply(ParseVoicing(j, what), note);
  note.volume = Number(j, "volume", 0.5, 0, 1, what);
  return note;
}

// The caller passes a default length it has already checked, since Number does not check
// fallbacks. "freq" is a single number here; chords and note names belong to "notes".
Melody ParseTone(const nlohmann::json& tone, double defaultLength) {
  if (!tone.is_object()) throw SoundError("\"tone\" is an object such as {\"freq\": 440}");
  OnlyMembers(tone, {"freq", "length", "shape", "instrument", "volume", "attack", "release"},
              "tone");
  Note note;
  note.freqs = {Number(tone, "freq", 440, kMinFreq, kMaxFreq, "tone")};
  note.length = Number(tone, "length", defaultLength, 0.01, kMaxClipSeconds, "tone");
  Apply(ParseVoicing(tone, "tone"), note);
  note.volume = Number(tone, "volume", 0.5, 0, 1, "tone");
  // A one-note melody, so a tone needs no type of its own in SoundSource.
  return Melody{{note}};
}

Melody ParseNotes(const nlohmann::json& notes) {
  if (!notes.is_array() || notes.empty())
    throw SoundError("\"notes\" is a list of notes such as [{\"note\": \"C5\"}]");
  Melody melody;
  // Notes are numbered from 0 in messages.
  for (std::size_t i = 0; i < notes.size(); ++i)
    melody.notes.push_back(ParseNote(notes[i], "note " + std::to_string(i)));
  // Measured on the finished melody, as its length includes the ring of the last note; adding up
  // the "length" members would miss that.
  if (melody.length() > kMaxClipSeconds)
    throw SoundError("\"notes\" last " + Format(melody.length()) + " s, more than " +
                     Format(kMaxClipSeconds));
  if (std::all_of(melody.notes.begin(), melody.notes.end(),
                  [](const Note& n) { return n.freqs.empty(); }))
    throw SoundError("\"notes\" are all rests");
  return melody;
}

Sweep ParseSweep(const nlohmann::json& j) {
  if (!j.is_object())
    throw SoundError("\"sweep\" is an object such as {\"from\": 200, \"to\": 800}");
  OnlyMembers(j, {"from", "to", "length", "shape", "instrument", "volume", "attack", "release"},
              "sweep");
  // Checked here because Number would hand back its fallback of 0 for a missing end, a frequency
  // outside the allowed range.
  for (const char* key : {"from", "to"})
    if (!j.contains(key)) throw SoundError(std::string("sweep: \"") + key + "\" is missing");
  Sweep s;
  s.from = Number(j, "from", 0, kMinFreq, kMaxFreq, "sweep");
  s.to = Number(j, "to", 0, kMinFreq, kMaxFreq, "sweep");
  s.length = Number(j, "length", 0.5, 0.01, kMaxClipSeconds, "sweep");
  const Voicing v = ParseVoicing(j, "sweep");
  s.shape = v.shape;
  s.instrument = v.instrument;
  s.attack = v.attack;
  s.release = v.release;
  s.volume = Number(j, "volume", 0.5, 0, 1, "sweep");
  return s;
}

// One word of a part's notes: "C5", "C5:2", "C4+E4+G4:0.5", "-" or "-:2" (a rest).
Note ParseBeat(const std::string& word, double secondsPerBeat, const std::string& what) {
  // Without a colon the word lasts one beat. At 0.5 s a beat, "C5" lasts 0.5 s and "C5:2" lasts 1
  // s.
  const auto colon = word.find(':');
  double beats = 1;
  if (colon != std::string::npos) {
    const std::string number = word.substr(colon + 1);
    char* end = nullptr;
    beats = number.empty() ? 0 : std::strtod(number.c_str(), &end);
    // The empty test has to stay first: strtod was not called in that case and end is still null.
    // The test on *end refuses trailing text, as in "C5:2x".
    if (number.empty() || *end != '\0' || !std::isfinite(beats) || beats <= 0 || beats > kMaxBeats)
      throw SoundError(what + ": the beats after \":\" are a number above 0 and at most " +
                       Format(kMaxBeats));
  }
  Note note;
  note.length = beats * secondsPerBeat;
  // With no colon the count is npos, which takes the whole word.
  const std::string pitches = word.substr(0, colon);
  // Returned with no frequencies, which marks a rest; its length is already set.
  if (pitches == "-") return note;
  // The condition is <= so that an empty last piece is still looked at: in "C4+" the second round
  // starts at 3, the size, and NoteFrequency throws on the empty name. For "C4" the next start is
  // 3, past the size of 2, and the loop ends.
  for (std::size_t at = 0; at <= pitches.size();) {
    const auto plus = std::min(pitches.find('+', at), pitches.size());
    try {
      note.freqs.push_back(NoteFrequency(pitches.substr(at, plus - at)));
    } catch (const SoundError& e) {
      throw SoundError(what + ": " + e.what() + " (a note, a chord such as \"C4+E4+G4\" or \"-\")");
    }
    at = plus + 1;
  }
  if (note.freqs.size() > kMaxChord)
    throw SoundError(what + ": a chord has 1 to " + std::to_string(kMaxChord) + " notes");
  return note;
}

std::vector<Note> ParsePart(const nlohmann::json& j, double secondsPerBeat,
                            const std::string& what) {
  if (!j.is_object())
    throw SoundError(what +
                     ": a part is an object such as {\"instrument\": \"bell\", "
                     "\"notes\": \"C5 E5 G5:2\"}");
  OnlyMembers(j, {"instrument", "shape", "volume", "pan", "gate", "notes", "attack", "release"},
              what);
  Voicing voicing = ParseVoicing(j, what);
  // ParseVoicing would give a sine here; a part that names neither member is plucked instead.
  if (!j.contains("instrument") && !j.contains("shape")) voicing.instrument = Instrument::Pluck;
  const double volume = Number(j, "volume", 0.5, 0, 1, what);
  const double pan = Number(j, "pan", 0, -1, 1, what);
  const double gate = Number(j, "gate", 1, 0.05, 1, what);
  if (!j.contains("notes") || !j["notes"].is_string())
    throw SoundError(what + ": \"notes\" is a text of notes such as \"C5 E5:0.5 - G4+C5:2\"");
  std::vector<Note> notes;
  std::istringstream words(j["notes"].get<std::string>());
  // Splits at any white space, so line breaks in the text work like spaces.
  for (std::string word; words >> word;) {
    // Skipped before counting, so bar lines do not shift the note numbers given in messages.
    if (word == "|") continue;
    // Tested before the next note is parsed: the 4096th is accepted, the 4097th throws.
    if (notes.size() == kMaxPartNotes)
      throw SoundError(what + ": more than " + std::to_string(kMaxPartNotes) + " notes");
    Note note = ParseBeat(word, secondsPerBeat,
                          what + ": note " + std::to_string(notes.size()) + " \"" + word + "\"");
    // The voicing, volume, pan and gate belong to the part and are copied into each of its notes;
    // a word sets just pitch and length.
    Apply(voicing, note);
    note.volume = volume;
    note.pan = pan;
    note.gate = gate;
    notes.push_back(std::move(note));
  }
  // Happens when the text is blank or has nothing but bar lines.
  if (notes.empty()) throw SoundError(what + ": \"notes\" holds no notes");
  return notes;
}

Tune ParseTune(const nlohmann::json& j) {
  if (!j.is_object())
    throw SoundError("\"tune\" is an object such as {\"tempo\": 100, \"parts\": [...]}");
  OnlyMembers(j, {"tempo", "loop", "reverb", "parts"}, "tune");
  Tune tune;
  const double tempo = Number(j, "tempo", 120, 20, 1000, "tune");
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) throw SoundError("tune: \"loop\" is true or false");
    tune.loop = j["loop"].get<bool>();
  }
  tune.reverb = Number(j, "reverb", 0, 0, 1, "tune");
  if (!j.contains("parts") || !j["parts"].is_array() || j["parts"].empty() ||
      j["parts"].size() > kMaxParts)
    throw SoundError("tune: \"parts\" is a list of 1 to " + std::to_string(kMaxParts) +
                     " parts played together");
  // 60 / tempo is the seconds of one beat: 0.5 at the default tempo of 120.
  for (std::size_t i = 0; i < j["parts"].size(); ++i)
    tune.parts.push_back(ParsePart(j["parts"][i], 60 / tempo, "tune: part " + std::to_string(i)));
  // The limits on single notes do not bound the whole: at tempo 20 a beat is 3 s, so one note of
  // 64 beats would last 192 s.
  if (tune.length() > kMaxClipSeconds)
    throw SoundError("tune: it lasts " + Format(tune.length()) + " s, more than " +
                     Format(kMaxClipSeconds));
  const auto rest = [](const Note& n) { return n.freqs.empty(); };
  // One pitched note in any part is enough; parts that are silent throughout are allowed beside
  // it.
  if (std::all_of(tune.parts.begin(), tune.parts.end(), [&](const std::vector<Note>& part) {
        return std::all_of(part.begin(), part.end(), rest);
      }))
    throw SoundError("tune: its parts are all rests");
  return tune;
}

// WAV numbers are little-endian. Putting them together from bytes works at any address and on any
// host byte order.
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not land
// in the sign bit of an int.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct WavLayout {
  WavFormat format;
  // Counted in bytes from the start of the file, not of the chunk.
  std::size_t data = 0;  // where the samples start
};

// Walks the chunks first and checks the format afterwards, so "fmt " and "data" may come in either
// order with other chunks around them. What it returns is what DecodeWav relies on: a supported
// sample type, at least one frame, and sample data wholly inside the bytes.
WavLayout ReadLayout(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* b = bytes.data();
  const std::size_t size = bytes.size();
  // The size test comes first, as the comparisons read up to byte 12.
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    throw SoundError("not a WAV file (it does not begin with a RIFF WAVE header)");
  const std::uint8_t* fmt = nullptr;
  std::size_t fmtSize = 0, data = 0, dataSize = 0;
  bool hasData = false;
  // A chunk header takes 8 bytes: a 4-byte name and a 4-byte size. Fewer than 8 bytes left at the
  // end are ignored.
  for (std::size_t at = 12; at + 8 <= size;) {
    const std::string id(reinterpret_cast<const char*>(b + at), 4);
    const std::size_t chunk = U32(b + at + 4), body = at + 8;
    // The loop condition ensures body <= size, so the subtraction cannot wrap. If a "data" chunk
    // claims 1000 bytes and 900 remain, the message says the file ends 100 bytes early.
    if (chunk > size - body) {
      if (id == "data")
        throw SoundError("the sound data is cut short: the file ends " +
                         std::to_string(chunk - (size - body)) + " bytes early");
      throw SoundError("damaged: the \"" + id + "\" chunk runs past the end of the file");
    }
    // The first "fmt " and the first "data" chunk count; later ones are stepped over.
    if (id == "fmt " && !fmt) {
      fmt = b + body;
      fmtSize = chunk;
    } else if (id == "data" && !hasData) {
      // Kept apart from the size, so that a "data" chunk of 0 bytes is reported as empty rather
      // than missing.
      hasData = true;
      data = body;
      dataSize = chunk;
    }
    // Chunks are padded to an even length and the pad byte is not in their size: after a chunk of
    // 5 bytes the next header starts 6 bytes on.
    at = body + chunk + (chunk & 1);
  }
  if (!fmt) throw SoundError("damaged: it has no \"fmt \" chunk");
  if (!hasData) throw SoundError("damaged: it has no \"data\" chunk (no sound)");
  // The fields read below end at byte 16; the extensible form is tested separately before its
  // sub-format is read.
  if (fmtSize < 16) throw SoundError("damaged: its \"fmt \" chunk is too short");

  unsigned tag = U16(fmt);
  if (tag == 0xFFFE) {  // the extensible header names the real format in its sub-format
    if (fmtSize < 40) throw SoundError("damaged: its extensible \"fmt \" chunk is too short");
    tag = U32(fmt + 24);
  }
  WavLayout out;
  auto& f = out.format;
  f.channels = U16(fmt + 2);
  // Capped before the cast, as a value above the int range would turn negative and be reported as
  // such. The cap is far above 384000, so the check below still rejects it.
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
  // Channels and bits have been checked by now, so this is at least 1 and can divide below. Stereo
  // at 16 bits gives 4.
  const unsigned frameBytes = static_cast<unsigned>(f.channels * f.bits / 8);
  // DecodeWav works out its stride from channels and bits, so a file that spaces its frames
  // differently, such as 24-bit samples stored in 4 bytes, must be refused here.
  if (blockAlign != frameBytes)
    throw SoundError("damaged: its header says " + std::to_string(blockAlign) +
                     " bytes a frame where its format takes " + std::to_string(frameBytes));
  if (dataSize % frameBytes != 0)
    throw SoundError("damaged: its sound data ends in the middle of a frame");
  f.frames = dataSize / frameBytes;
  if (f.frames == 0) throw SoundError("it holds no sound (its data is empty)");
  // Comes after the rate check, as the duration divides by the rate.
  if (f.seconds() > kMaxWavSeconds)
    throw SoundError("it lasts " + Format(f.seconds()) + " s, more than " + Format(kMaxWavSeconds));
  out.data = data;
  return out;
}

// Returns one sample between -1 and 1. Integers are divided by the size of their negative range,
// so the lowest value gives exactly -1 and the highest falls just short of 1.
double SampleAt(const std::uint8_t* p, const WavFormat& f) {
  if (f.isFloat) {
    double v = 0;
    if (f.bits == 32) {
      float x;
      // Copied rather than read through a pointer cast, since the sample may not be aligned for a
      // float.
      std::memcpy(&x, p, 4);
      v = x;
    } else {
      std::memcpy(&v, p, 8);
    }
    // NaN and infinities become silence, as they would otherwise spread into the interpolated
    // frames.
    return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0;
  }
  switch (f.bits) {
    case 8:
      // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
      return (static_cast<int>(p[0]) - 128) / 128.0;
    case 16:
      return static_cast<std::int16_t>(U16(p)) / 32768.0;
    case 24: {
      std::int32_t v = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
      // Extends the sign from bit 23: 0xFFFFFF is 16777215, and taking off 16777216 leaves -1.
      if (v & 0x800000) v -= 0x1000000;
      return v / 8388608.0;
    }
    default:
      // 32 bits, the one integer size left after ReadLayout's check.
      return static_cast<std::int32_t>(U32(p)) / 2147483648.0;
  }
}

}  // namespace

double NoteFrequency(const std::string& name) {
  // Indexed by letter from A, but counted from C because octaves begin at C.
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  const auto bad = [&] {
    return SoundError("\"" + name + "\" is not a note name such as \"C5\", \"F#4\" or \"Bb3\"");
  };
  // The letter's range is tested before it indexes the table.
  if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') throw bad();
  int semitone = kSemitones[name[0] - 'A'];
  std::size_t at = 1;
  // Steps past the accidental when there is one. The flat sign is a small b, so "Bb3" reads as the
  // letter B lowered by one: 11 becomes 10.
  if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
  // Exactly one character, the octave, must remain. For "C#" nothing does, and the size test stops
  // the read beyond it.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') throw bad();
  const int octave = name[at] - '0';
  // "Cb4" gives 5 * 12 - 1 = 59, the same key as "B3" (4 * 12 + 11), so a flat or sharp may cross
  // into the next octave.
  const int key = (octave + 1) * 12 + semitone;  // 69 is A4
  // Equal temperament: 12 keys double the frequency. "C5" is key 72, so 440 * 2^(3/12), about
  // 523.25 Hz.
  return 440.0 * std::exp2((key - 69) / 12.0);
}

// Checks the entry itself, then passes on its single source member. A "file" path is stored
// without being opened; reading it is up to LoadWav or ReadSoundFile.
SoundSource ParseSound(const nlohmann::json& entry) {
  if (!entry.is_object())
    throw SoundError("a sound is an object such as {\"tone\": {\"freq\": 440}}");
  OnlyMembers(entry, {"file", "tone", "notes", "sweep", "tune", "length"}, "a sound");
  int kinds = 0;
  // contains() adds 0 or 1, so kinds is how many sources are given.
  for (const char* key : {"file", "tone", "notes", "sweep", "tune"}) kinds += entry.contains(key);
  if (kinds != 1)
    throw SoundError(std::string(kinds ? "give only one" : "give one") +
                     " of \"file\", \"tone\", \"notes\", \"sweep\" and \"tune\"");
  // Refused rather than ignored, so that nobody expects it to shorten a file or a tune.
  if (entry.contains("length") && !entry.contains("tone"))
    throw SoundError(
        "\"length\" beside the source is a tone's default length; a file, notes, "
        "a sweep and a tune have their own");
  if (entry.contains("file")) {
    const auto& f = entry["file"];
    if (!f.is_string() || f.get<std::string>().empty())
      throw SoundError("\"file\" is the path of a WAV file in the asset folder");
    return SoundFile{f.get<std::string>()};
  }
  // The outer "length" is the fallback for the tone's own, which wins when both are given; the
  // outer one is still range checked.
  if (entry.contains("tone"))
    return ParseTone(entry["tone"], Number(entry, "length", 0.5, 0.01, kMaxClipSeconds, "a sound"));
  if (entry.contains("notes")) return ParseNotes(entry["notes"]);
  if (entry.contains("tune")) return ParseTune(entry["tune"]);
  // The one kind left, as exactly one of the five is present.
  return ParseSweep(entry["sweep"]);
}

// Makes the same checks as DecodeWav, so a file accepted here is not refused there for its header
// or size.
WavFormat ReadWavFormat(std::span<const std::uint8_t> bytes) {
  return ReadLayout(bytes).format;
}

// Converts rate and channels in one pass, by linear interpolation between neighbouring source
// frames.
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
  // Source frames per clip frame: 0.5 for a file at 24000, 2 for one at 96000.
  const double step = static_cast<double>(f.rate) / kClipRate;
  ClipSamples out;
  // There is at least one frame: a single source frame at 384000 comes to 0.125, which would round
  // to an empty clip.
  out.samples.resize(frames * kClipChannels);
  for (std::size_t i = 0; i < frames; ++i) {
    const double at = static_cast<double>(i) * step;
    // At 24000, clip frame 3 falls at 1.5: k is 1, k1 is 2 and t is 0.5, the midpoint. At the last
    // source frame k1 equals k, so that frame is held and t has no effect.
    const std::size_t k = std::min(static_cast<std::size_t>(at), f.frames - 1);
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
  // Binary mode keeps the bytes as they are; text mode may translate line ends on some platforms.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SoundError("the sound file " + file.string() + " cannot be read");
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives an empty vector, which ReadLayout rejects as not a WAV file.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) throw SoundError("the sound file " + file.string() + " cannot be read");
  return bytes;
}

ClipSamples LoadWav(const std::filesystem::path& file) {
  // Outside the try because its errors already name the file; inside, the name would appear twice.
  const auto bytes = ReadSoundFile(file);
  try {
    return DecodeWav(bytes);
  } catch (const SoundError& e) {
    throw SoundError("the sound file " + file.string() + ": " + e.what());
  }
}

}  // namespace engine
