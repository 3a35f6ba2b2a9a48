// What an audio clip sounds like: its entry in sounds.json read and checked, generated sounds
// synthesised and WAV files decoded, all into one sample format (interleaved stereo floats at
// kClipRate) that the window's mixer plays as it is. No device here: the headless program
// learns every clip's length and checks every file with the same code the window plays from.
//
// An entry is exactly one of:
//   {"file": PATH}   a RIFF WAV file of the asset folder: PCM of 8, 16, 24 or 32 bits or
//                    floats of 32 or 64, mono or stereo, any rate from 1000 to 384000, at
//                    most 10 minutes
//   {"tone": {"freq": HZ, "length": S, "shape": SHAPE, "volume": V}}   one note; beside it
//                    the entry may give "length", the tone's default length
//   {"notes": [NOTE | {"rest": S}, ...]}   a melody or a chime, notes one after the other;
//                    NOTE is {"freq": HZ or [HZ, ...], "length": S, "shape": SHAPE,
//                    "volume": V} or the same with "note": "C5" / "F#4" / "Bb3" (or a list)
//                    instead of "freq"; a list is a chord, its notes sharing the volume
//   {"sweep": {"from": HZ, "to": HZ, "length": S, "shape": SHAPE, "volume": V}}   a glide
//   {"tune": {"tempo": BPM, "loop": BOOL, "reverb": R, "parts": [PART, ...]}}   music: up to
//                    8 parts played together, each {"instrument": NAME (or "shape"),
//                    "volume": V, "pan": P, "gate": G, "notes": "C5 E5:0.5 - G5+B5:2 | ..."}
//                    (note names, "+" joining a chord, "-" a rest, ":BEATS" a length other
//                    than one beat, "|" a bar line that is only for reading)
// SHAPE is "sine", "square", "triangle" or "noise" (for noise, the frequency is the middle
// of the band of noise heard, so a noise sweep is a whoosh). Ranges: frequencies 20 to 20000
// Hz, a note 0.01 to 10 s, a rest 0.001 to 10 s, a tone or sweep 0.01 to 60 s, a whole clip
// at most 60 s, volume 0 to 1, at most 8 notes to a chord. Defaults: 440 Hz, 0.25 s for a
// note and 0.5 s for a tone or sweep, "sine", volume 0.5. Every note and sweep of a shape
// fades in over 5 ms and out over 20 ms (at most half its length; "attack" and "release"
// give other fades), so nothing clicks.
//
// A tone, note, sweep or part may name an "instrument" instead of a shape: a soft timbre
// with an envelope of its own ("bell", "marimba", "pluck", "flute", "pad", "bass"). Its note
// strikes, decays as that instrument does and, once let go at the end of its length, rings
// on for RingSeconds (a sweep's ends within its length). A tune's "reverb" (0 to 1) adds a
// small room. A tune made to "loop" lasts exactly its beats, the notes still ringing at its
// end and the room's echo carried round to its start, so it repeats without a seam; any
// other tune or melody lasts until its last note has rung out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

inline constexpr int kClipRate = 48000;  // frames per second
inline constexpr int kClipChannels = 2;  // interleaved left, right

// A sound entry or file that cannot be played: names the member (or the file) and why.
class SoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ClipSamples {
  std::vector<float> samples;
  std::size_t frames() const { return samples.size() / kClipChannels; }
  double seconds() const { return static_cast<double>(frames()) / kClipRate; }
};

enum class Waveform { Sine, Square, Triangle, Noise };
enum class Instrument { Bell, Marimba, Pluck, Flute, Pad, Bass };
// How long a note of the instrument rings on once it is let go.
double RingSeconds(Instrument instrument);

struct Note {
  std::vector<double> freqs;  // none: a rest; more than one: a chord
  double length = 0.25;       // seconds
  Waveform shape = Waveform::Sine;
  std::optional<Instrument> instrument;  // when set, the shape is not used
  double volume = 0.5;
  double pan = 0;   // -1 left to 1 right
  double gate = 1;  // the share of its length the note is held
  // Fades in and out (a shape's, within the note) or the strike's rise and the ring after
  // the note is let go (an instrument's); unset: the defaults.
  std::optional<double> attack, release;
  // Seconds the note sounds after its start, its ring included.
  double sounding() const;
};

struct SoundFile {
  std::string path;  // as written, relative to the asset folder
};
// Notes one after the other (a tone is one note).
struct Melody {
  std::vector<Note> notes;
  double length() const;  // until the last note has rung out
};
struct Sweep {
  double from = 440, to = 440;  // Hz, glided along evenly in pitch
  double length = 0.5;
  Waveform shape = Waveform::Sine;
  std::optional<Instrument> instrument;
  double volume = 0.5;
  std::optional<double> attack, release;
};
// Parts played together, each a line of notes one after the other (lengths in seconds).
struct Tune {
  std::vector<std::vector<Note>> parts;
  bool loop = false;
  double reverb = 0;
  double beats() const;  // seconds of the longest part's notes, without their ring
  double length() const;
};
using SoundSource = std::variant<SoundFile, Melody, Sweep, Tune>;

// Reads a sounds.json entry; throws SoundError naming the member and what is wrong.
SoundSource ParseSound(const nlohmann::json& entry);
// The frequency of a note name: a letter A to G, "#" or "b", an octave 0 to 8 ("A4" is 440
// Hz); throws SoundError.
double NoteFrequency(const std::string& name);

ClipSamples Synthesize(const Melody& melody);
ClipSamples Synthesize(const Sweep& sweep);
ClipSamples Synthesize(const Tune& tune);

// What a WAV file holds, read from its header; the samples are not converted.
struct WavFormat {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  bool isFloat = false;
  std::size_t frames = 0;
  double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0; }
};
// Both throw SoundError saying how the bytes are not a WAV file that can be played.
WavFormat ReadWavFormat(std::span<const std::uint8_t> bytes);
ClipSamples DecodeWav(std::span<const std::uint8_t> bytes);
// A WAV file decoded; SoundError names the file.
ClipSamples LoadWav(const std::filesystem::path& file);
// The bytes of a file; SoundError when it cannot be read.
std::vector<std::uint8_t> ReadSoundFile(const std::filesystem::path& file);

}  // namespace engine
