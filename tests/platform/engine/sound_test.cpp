// Sounds as sounds.json describes them: tones, notes (melodies, chords, rests), sweeps and
// tunes synthesised with their pitch, length, volume and soft ends, instruments that strike,
// decay and ring on, tunes whose parts play together on the beat and loops without a seam;
// every mistake named by its member; WAV files of every PCM and float format decoded into
// the clip format, and damaged ones refused with a reason.
#include "platform/engine/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

using engine::ClipSamples;
using engine::kClipRate;
using nlohmann::json;

// Parses one entry and synthesises whichever generated source it holds. The lambda states its
// return type because the branch that only throws would otherwise deduce void, and std::visit
// needs one type for every alternative.
ClipSamples Make(const json& entry) {
  return std::visit(
      [](const auto& source) -> ClipSamples {
        // Decided separately for each alternative at compile time, so Synthesize is instantiated
        // only for the generated sources and a SoundFile ends in the logic_error.
        if constexpr (std::is_same_v<std::decay_t<decltype(source)>, engine::SoundFile>)
          throw std::logic_error("a file, not a generated sound");
        else
          return engine::Synthesize(source);
      },
      engine::ParseSound(entry));
}

// A tone as a sound entry gives it: `clipLength` is the entry's own "length" (0: none).
ClipSamples Tone(const json& tone, double clipLength) {
  // The braces make an object with the single member "tone", not a list of two values.
  json entry{{"tone", tone}};
  // With 0 the member is left out altogether, so the length comes from the tone itself or from its
  // default.
  if (clipLength > 0) entry["length"] = clipLength;
  return Make(entry);
}

// Times the left channel crosses zero upwards in frames [from, to): the pitch, roughly.
int Crossings(const ClipSamples& c, std::size_t from, std::size_t to) {
  // Counts pairs of neighbours that go from below zero to zero or above. A stretch of exact
  // silence adds nothing, since its samples are never negative. A steady 440 Hz over half a second
  // gives about 220.
  int n = 0;
  // Starts one frame in, so the pair read at i - 1 stays inside the range. A crossing right on the
  // range's first frame is missed, which is one reason the callers allow a small tolerance.
  for (std::size_t i = from + 1; i < to; ++i)
    n += c.samples[(i - 1) * 2] < 0 && c.samples[i * 2] >= 0;
  return n;
}

// The largest absolute value of the left channel. Samples are interleaved left, right, so frame i
// sits at index i * 2. An empty range gives 0, and a sound panned fully right reads as silence
// here.
float Peak(const ClipSamples& c, std::size_t from, std::size_t to) {
  float peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(c.samples[i * 2]));
  return peak;
}

// Converts a time to a frame index, dropping any fraction. At 48000 frames a second, At(0.25) is
// frame 12000. Callers double it themselves when they index samples directly.
std::size_t At(double seconds) {
  return static_cast<std::size_t>(seconds * kClipRate);
}

TEST(Sound, TonesHaveTheirShapeLengthAndVolumeAndSoftEnds) {
  const double period = kClipRate / 100.0;  // 100 Hz: 480 frames a period
  // Reads the left sample a given number of periods into the clip. For 10.25 periods that is frame
  // 4920, at index 9840. The cast comes before the doubling, so the index is always even and stays
  // on the left channel.
  const auto at = [&](const ClipSamples& c, double periods) {
    return c.samples[static_cast<std::size_t>(periods * period) * 2];
  };
  // The final 0 leaves out the clip's own length, so the tone's 0.5 s decides how long the clip
  // is.
  const auto square =
      Tone(json{{"freq", 100}, {"length", 0.5}, {"shape", "square"}, {"volume", 0.8}}, 0);
  EXPECT_EQ(square.frames(), static_cast<std::size_t>(kClipRate / 2));
  // A quarter and three quarters through the eleventh period are the middles of the square's high
  // and low halves, away from its jumps. Ten periods in, the fade at the start is over.
  EXPECT_NEAR(at(square, 10.25), 0.8f, 1e-6);
  EXPECT_NEAR(at(square, 10.75), -0.8f, 1e-6);
  EXPECT_EQ(square.samples[0], 0) << "faded in";
  EXPECT_NEAR(square.samples.back(), 0, 1e-3) << "faded out";
  EXPECT_EQ(square.samples[2 * 4000], square.samples[2 * 4000 + 1]) << "both channels";

  // Neither volume nor shape is given, so this also fixes the defaults: a sine that peaks at 0.5 a
  // quarter of the way through its period and is back near zero at the half.
  const auto sine = Tone(json{{"freq", 100}}, 0.25);
  EXPECT_EQ(sine.frames(), static_cast<std::size_t>(kClipRate / 4)) << "the clip's length";
  EXPECT_NEAR(at(sine, 5.25), 0.5f, 1e-3);
  EXPECT_NEAR(at(sine, 5.5), 0, 1e-2);

  // The triangle has a different phase from the sine: it crosses zero at a quarter period and
  // reaches its top at the half, so the two checks trade places.
  const auto triangle = Tone(json{{"freq", 100}, {"shape", "triangle"}}, 0.25);
  EXPECT_NEAR(at(triangle, 5.5), 0.5f, 1e-2);
  EXPECT_NEAR(at(triangle, 5.25), 0, 1e-2);

  // Each text holds one mistake inside the tone: a value out of range, an unknown shape, an
  // unknown member, or a tone that is no object. The clip length of 1 passed with them is valid,
  // so it can't be what is refused.
  for (const char* bad : {R"({"freq": 0})", R"({"shape": "saw"})", R"({"volume": 2})",
                          R"({"length": -1})", R"({"pitch": 3})", R"("beep")"}) {
    EXPECT_THROW(Tone(json::parse(bad), 1), engine::SoundError) << bad;
  }
}

TEST(Sound, NotesPlayOneAfterAnotherWithTheirPitchRestsAndChords) {
  // Equal temperament around A4 = 440 Hz, where a semitone is a factor of 2^(1/12). C5 lies three
  // semitones above, 440 * 2^(3/12) = 523.251, and F#4 three below, 369.994. C0 lies 57 below, at
  // 16.352.
  EXPECT_DOUBLE_EQ(engine::NoteFrequency("A4"), 440);
  EXPECT_NEAR(engine::NoteFrequency("C5"), 523.251, 1e-3);
  EXPECT_NEAR(engine::NoteFrequency("F#4"), 369.994, 1e-3);
  EXPECT_NEAR(engine::NoteFrequency("Bb3"), 233.082, 1e-3);
  EXPECT_NEAR(engine::NoteFrequency("C0"), 16.352, 1e-3);

  // The lengths add up to 0.5 + 0.25 + 0.25 + 0.5 = 1.5 s, and the notes start at 0, 0.5, 0.75 and
  // 1.0 s. The time windows further down are cut from those starts.
  const auto entry = json::parse(R"({"notes": [
      {"note": "A4", "length": 0.5, "volume": 0.8},
      {"rest": 0.25},
      {"freq": 880, "length": 0.25, "shape": "square"},
      {"note": ["C5", "E5", "G5"], "length": 0.5, "volume": 0.9}]})");
  const auto source = engine::ParseSound(entry);
  ASSERT_TRUE(std::holds_alternative<engine::Melody>(source));
  // A reference into the variant, so `source` has to outlive it.
  const auto& melody = std::get<engine::Melody>(source);
  EXPECT_DOUBLE_EQ(melody.length(), 1.5);
  ASSERT_EQ(melody.notes.size(), 4u);
  // A rest keeps its place in the list as a note without frequencies, which is why four notes are
  // counted and the chord has index 3.
  EXPECT_TRUE(melody.notes[1].freqs.empty()) << "a rest";
  EXPECT_EQ(melody.notes[3].freqs.size(), 3u) << "a chord";

  const auto clip = engine::Synthesize(melody);
  EXPECT_EQ(clip.frames(), At(1.5));
  // A4 for half a second: 220 periods, at its volume.
  EXPECT_NEAR(Crossings(clip, 0, At(0.5)), 220, 2);
  // The window stays 0.1 s away from both ends of the note, so the fades can't lower the peak. The
  // later peak checks on single notes keep a similar distance.
  EXPECT_NEAR(Peak(clip, At(0.1), At(0.4)), 0.8f, 1e-3);
  EXPECT_EQ(Peak(clip, At(0.5), At(0.75)), 0) << "the rest is silent";
  EXPECT_NEAR(Crossings(clip, At(0.75), At(1.0)), 220, 2) << "880 Hz for a quarter second";
  EXPECT_NEAR(Peak(clip, At(0.8), At(0.95)), 0.5f, 1e-3) << "the default volume";
  // The chord's notes share its volume: together they never pass it.
  EXPECT_LE(Peak(clip, At(1.0), At(1.5)), 0.9f + 1e-4);
  // The lower bound goes with the upper one: sharing the volume among three notes must not leave
  // the chord much quieter than its 0.9.
  EXPECT_GT(Peak(clip, At(1.0), At(1.5)), 0.5f);

  // Every note fades in and out: no jump between neighbouring frames at a note's edge.
  for (const double edge : {0.5, 0.75, 1.0, 1.5}) {
    // Ten frames on either side of the edge are about 0.4 ms, deep inside the fades. For the last
    // edge k equals the clip's frame count, and the min keeps Peak from reading past the end.
    const std::size_t k = At(edge);
    EXPECT_LT(Peak(clip, k - 10, std::min(k + 10, clip.frames())), 0.05f) << edge;
  }
}

TEST(Sound, SweepsGlideInPitchAndNoiseMovesItsBand) {
  // The counts expect a glide by equal ratios, 200 * 8^t Hz. Its first tenth holds about 22
  // periods and its last about 144. A glide by equal steps in Hz would give about 27 and 153,
  // outside both tolerances.
  const auto up = Make(json::parse(R"({"sweep": {"from": 200, "to": 1600, "length": 1}})"));
  EXPECT_EQ(up.frames(), At(1));
  const int low = Crossings(up, 0, At(0.1)), high = Crossings(up, At(0.9), At(1));
  EXPECT_NEAR(low, 22, 2) << "about 200 to 250 Hz in the first tenth";
  EXPECT_NEAR(high, 144, 4) << "about 1300 to 1600 Hz in the last";

  const auto whoosh = json::parse(
      R"({"sweep": {"from": 300, "to": 6000, "length": 0.8, "shape": "noise", "volume": 0.7}})");
  const auto noise = Make(whoosh);
  EXPECT_NEAR(Peak(noise, 0, noise.frames()), 0.7f, 0.05f) << "its loudest moment is the volume";
  // Both windows are 0.15 s long, so their crossing counts compare directly. The later one starts
  // 0.55 s after the first, and at equal ratios from 300 to 6000 Hz the band has risen about 7.8
  // times by then, so a factor of 4 leaves room for the noise.
  EXPECT_LT(Crossings(noise, At(0.05), At(0.2)) * 4, Crossings(noise, At(0.6), At(0.75)))
      << "the band climbs";
  // Parses and synthesises a second time and compares sample for sample, so the noise must not
  // depend on a clock or on what was generated before.
  EXPECT_EQ(Make(whoosh).samples, noise.samples) << "the same clip every time";
}

// The amplitude at `freq` in the left channel's frames [from, to) (a Goertzel filter).
double Strength(const ClipSamples& c, std::size_t from, std::size_t to, double freq) {
  // The angle the wanted frequency turns through in one frame.
  const double w = 2 * 3.14159265358979323846 * freq / kClipRate;
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < to; ++i) {
    // The filter's recurrence needs the two previous states, so s2 must take the old s1 before s1
    // takes the new value. Swapping those two lines would lose a state.
    const double s0 = c.samples[i * 2] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The division by the frame count makes windows of different lengths comparable. The tests only
  // set one strength against another, so the absolute scale of the result plays no part.
  return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / static_cast<double>(to - from);
}

// The RMS of the left channel in frames [from, to).
double Rms(const ClipSamples& c, std::size_t from, std::size_t to) {
  // Summed in double, since thousands of small float squares would lose precision. The range must
  // hold at least one frame: an empty one divides 0 by 0 and gives NaN.
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(c.samples[i * 2]) * c.samples[i * 2];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(Sound, InstrumentsStrikeDecayAndRingOnAfterTheirNote) {
  // One row for each instrument. The flag picks which of two opposite checks is made on the level
  // while the note is held.
  struct Case {
    const char* instrument;
    bool sustains;  // holds its level while held, rather than dying away
  };
  for (const auto& c : std::vector<Case>{{"bell", false},
                                         {"marimba", false},
                                         {"pluck", false},
                                         {"bass", false},
                                         {"flute", true},
                                         {"pad", true}}) {
    SCOPED_TRACE(c.instrument);
    // The extra braces around the note make "notes" a list with one object in it, as the parser
    // requires.
    const json entry{
        {"notes",
         {{{"note", "A3"}, {"length", 1.0}, {"volume", 0.6}, {"instrument", c.instrument}}}}};
    const auto source = engine::ParseSound(entry);
    const auto& melody = std::get<engine::Melody>(source);
    // The note's instrument is optional, and dereferencing it relies on the entry above having
    // named one.
    const double ring = engine::RingSeconds(*melody.notes[0].instrument);
    EXPECT_DOUBLE_EQ(melody.length(), 1.0 + ring) << "it rings on after its second";
    const auto clip = engine::Synthesize(melody);
    // One frame of slack, because the length in frames may be rounded either way. It is an ASSERT
    // because the windows below reach into the ring and would read outside a shorter clip.
    ASSERT_NEAR(static_cast<double>(clip.frames()), (1.0 + ring) * kClipRate, 1);
    EXPECT_LE(Peak(clip, 0, clip.frames()), 0.6f) << "never past its volume";
    EXPECT_EQ(clip.samples[0], 0) << "it rises from silence";
    // 233 Hz is the semitone above A3, 220 * 2^(1/12). Half a second separates frequencies about 2
    // Hz apart, so the neighbour stays weak unless the pitch itself is off.
    EXPECT_GT(Strength(clip, At(0.3), At(0.8), 220), 5 * Strength(clip, At(0.3), At(0.8), 233))
        << "A3 is 220 Hz";
    // Both windows lie within the held second, the late one ending 0.05 s before release. The
    // comparison therefore sees the instrument's own decay and not the ring after the note.
    const double early = Rms(clip, At(0.3), At(0.4)), late = Rms(clip, At(0.85), At(0.95));
    if (c.sustains)
      EXPECT_NEAR(late / early, 1, 0.1);
    else
      EXPECT_LT(late, early * 0.8) << "struck things die away";
    // The ring is checked at both ends: its first quarter must still sound, and its last quarter
    // must be under a tenth of the level just before release.
    EXPECT_GT(Rms(clip, At(1.0), At(1.0 + ring / 4)), 0) << "let go, it rings";
    EXPECT_LT(Rms(clip, At(1.0 + ring * 0.75), clip.frames()), late * 0.1) << "and fades out";
    EXPECT_NEAR(clip.samples.back(), 0, 1e-4);
  }

  // A struck note's brightness fades first: its overtones die before its fundamental.
  const auto bell =
      Make(json::parse(R"({"tone": {"freq": 440, "length": 1, "instrument": "bell"}})"));
  // The second harmonic relative to the fundamental. Taking the ratio cancels the overall decay,
  // so only the change in brightness is left. The 0.05 s window holds 22 whole periods of 440 Hz
  // and 44 of 880 Hz, which keeps each from leaking into the other.
  const auto overtones = [&](double from) {
    return Strength(bell, At(from), At(from + 0.05), 880) /
           Strength(bell, At(from), At(from + 0.05), 440);
  };
  EXPECT_GT(overtones(0.01), 0.2);
  EXPECT_LT(overtones(0.8), overtones(0.01) / 2);

  // A sweep of an instrument glides and ends within its length.
  const auto pop = Make(json::parse(
      R"({"sweep": {"from": 300, "to": 1200, "length": 0.2, "instrument": "marimba"}})"));
  // Exactly the sweep's length: unlike the struck notes above, a swept instrument gets no ring
  // added to its end.
  EXPECT_EQ(pop.frames(), At(0.2));
  EXPECT_LT(Crossings(pop, 0, At(0.05)) * 2, Crossings(pop, At(0.1), At(0.15)));
}

TEST(Sound, TunesPlayTheirPartsTogetherOnTheBeat) {
  // 120 beats a minute: half a second a beat. Plain shapes stop at their length exactly.
  const auto tune = json::parse(R"({"tune": {"tempo": 120, "parts": [
      {"shape": "sine", "volume": 0.4, "notes": "A4 - | A4:0.5 -:0.5"},
      {"shape": "sine", "volume": 0.2, "pan": 1, "notes": "-:2 A3+E4:2"}]}})");
  // At half a second a beat, the first part fills 1 + 1 + 0.5 + 0.5 = 3 beats and the second 2 + 2
  // = 4. The tune lasts as long as its longest part, 2.0 s. The bar line takes no time, and a note
  // without a number lasts one beat.
  const auto source = engine::ParseSound(tune);
  const auto& parsed = std::get<engine::Tune>(source);
  EXPECT_DOUBLE_EQ(parsed.length(), 2.0);
  const auto clip = Make(tune);
  ASSERT_EQ(clip.frames(), At(2.0));
  EXPECT_NEAR(Crossings(clip, 0, At(0.5)), 220, 2);
  EXPECT_NEAR(Peak(clip, At(0.1), At(0.4)), 0.4f, 1e-3);
  EXPECT_EQ(Peak(clip, At(0.5), At(1.0)), 0) << "the rest";
  // The note lasts half a beat, 0.25 s, and 440 * 0.25 = 110.
  EXPECT_NEAR(Crossings(clip, At(1.0), At(1.25)), 110, 2) << "half a beat of A4";
  // The second part comes in on beat 3, panned right: the left hears nothing of it.
  EXPECT_EQ(Peak(clip, At(1.3), At(2.0)), 0);
  float right = 0;
  // Peak reads only the left channel, so the right one is scanned here by its odd indices.
  for (std::size_t i = At(1.3); i < At(1.9); ++i)
    right = std::max(right, std::abs(clip.samples[i * 2 + 1]));
  EXPECT_GT(right, 0.1f);
  EXPECT_LE(right, 0.2f + 1e-4) << "a chord shares its part's volume";

  // The parts simply add up: a tune of two parts is the sum of each alone.
  const auto one =
      Make(json::parse(R"({"tune": {"parts": [{"instrument": "pluck", "notes": "C4 E4"}]}})"));
  const auto two =
      Make(json::parse(R"({"tune": {"parts": [{"instrument": "bass", "notes": "C2:2"}]}})"));
  const auto both = Make(json::parse(R"({"tune": {"parts": [
      {"instrument": "pluck", "notes": "C4 E4"}, {"instrument": "bass", "notes": "C2:2"}]}})"));
  // The parts ring for different times, so the tune takes the length of the longer one.
  ASSERT_EQ(both.frames(), std::max(one.frames(), two.frames()));
  // Samples a part of the clip. The step is odd, so it lands on left and right samples in turn.
  for (std::size_t i = 0; i < both.samples.size(); i += 997) {
    // Past the end of the shorter clip its part is silent and counts as 0.
    const float a = i < one.samples.size() ? one.samples[i] : 0;
    const float b = i < two.samples.size() ? two.samples[i] : 0;
    ASSERT_NEAR(both.samples[i], a + b, 1e-5) << i;
  }
}

TEST(Sound, ALoopingTuneCarriesItsRingAndEchoRoundToItsStart) {
  // Two beats of a pad whose ring and the room's echo run past the loop's end.
  const auto loop = Make(json::parse(R"({"tune": {"tempo": 120, "loop": true, "reverb": 0.5,
      "parts": [{"instrument": "pad", "notes": "C4+E4+G4 A3+C4+E4"}]}})"));
  // Two beats at 120 a minute make 1.0 s. With "loop" set, the ring and echo don't lengthen the
  // clip; they are folded back onto its beginning.
  ASSERT_EQ(loop.frames(), At(1.0)) << "exactly its beats";
  // The first 100 frames are about 2 ms. A pad rises from silence, so a level this high so early
  // has to come from the tail that wrapped round.
  EXPECT_GT(Peak(loop, 0, 100), 0.01f) << "the end is heard again at the start";
  // Round the seam the clip moves no more from one frame to the next than anywhere else.
  float largest = 0;
  // Index i - 2 is the same channel one frame earlier. At i = 1 the unsigned subtraction wraps to
  // a huge number, the comparison is false, and index 0 is used, so nothing outside the vector is
  // read.
  for (std::size_t i = 1; i < loop.samples.size(); ++i)
    largest = std::max(largest, std::abs(loop.samples[i] - loop.samples[i - 2 < i ? i - 2 : 0]));
  // For each channel, compares the first frame with the last, which is the step a player makes
  // when it jumps back to the start.
  for (int c = 0; c < 2; ++c)
    EXPECT_LE(std::abs(loop.samples[static_cast<std::size_t>(c)] -
                       loop.samples[loop.samples.size() - 2 + static_cast<std::size_t>(c)]),
              largest)
        << c;

  // Played once, the same tune rings out and its echo with it.
  const auto once = engine::ParseSound(json::parse(R"({"tune": {"tempo": 120, "reverb": 0.5,
      "parts": [{"instrument": "pad", "notes": "C4+E4+G4 A3+C4+E4"}]}})"));
  const double ring = engine::RingSeconds(engine::Instrument::Pad);
  // One second of beats plus the pad's ring would be the length without reverb. Anything beyond
  // that is room for the echo.
  EXPECT_GT(std::get<engine::Tune>(once).length(), 1.0 + ring);
  const auto clip = std::get<engine::Tune>(once);
  const auto samples = engine::Synthesize(clip);
  // This window opens when the ring of the last note is over, so only the echo can be sounding in
  // it.
  EXPECT_GT(Rms(samples, At(1.0 + ring), At(1.0 + ring + 0.1)), 1e-4) << "the echo";
  EXPECT_NEAR(samples.samples.back(), 0, 1e-3);
}

// Feeds ParseSound one faulty entry at a time and looks for a fragment of the message. The
// fragments include the place (tone, note 1, part 0), so an error reported for the wrong member
// fails as well.
TEST(Sound, EveryMistakeNamesTheMember) {
  struct Case {
    const char* entry;
    const char* message;
  };
  // Indices in the messages count from 0, so in "C5 H4" the bad note is note 1. Two rows pass the
  // 60 s limit by adding up lengths that are valid one by one: seven notes of 10 s make 70 s, and
  // 30 beats at 20 a minute make 90 s. Every text must be well-formed JSON, or json::parse throws
  // an exception of its own that the loop doesn't catch.
  const std::vector<Case> cases = {
      {R"("beep")", "a sound is an object"},
      {R"({})", "give one of \"file\", \"tone\", \"notes\", \"sweep\" and \"tune\""},
      {R"({"tone": {}, "notes": []})", "give only one of"},
      {R"({"song": {}})", "unknown member \"song\""},
      {R"({"file": ""})", "\"file\" is the path of a WAV file"},
      {R"({"file": "a.wav", "length": 2})", "\"length\" beside the source"},
      {R"({"tone": {"freq": 30000}})", "tone: \"freq\" is a number from 20 to 20000"},
      {R"({"tone": {"length": 90}})", "tone: \"length\" is a number from 0.01 to 60"},
      {R"({"notes": []})", "\"notes\" is a list of notes"},
      {R"({"notes": [{"note": "H4"}]})", "note 0: \"note\": \"H4\" is not a note name"},
      {R"({"notes": [{"note": "C9"}]})", "note 0: \"note\": \"C9\" is not a note name"},
      {R"({"notes": [{"note": 60}]})", "note 0: \"note\" is a name"},
      {R"({"notes": [{"rest": 0.1}, {"freq": 5}]})", "note 1: \"freq\" is a frequency from 20"},
      {R"({"notes": [{"freq": [440, "x"]}]})", "note 0: \"freq\" is a frequency"},
      {R"({"notes": [{"freq": 440, "note": "A4"}]})", "note 0: give \"freq\" or \"note\""},
      {R"({"notes": [{"freq": [1,2,3,4,5,6,7,8,9]}]})", "note 0: a chord"},
      {R"({"notes": [{"freq": []}]})", "note 0: a chord"},
      {R"({"notes": [{"freq": 440, "length": 0}]})", "note 0: \"length\" is a number"},
      {R"({"notes": [{"freq": 440, "volume": 1.5}]})",
       "note 0: \"volume\" is a number from 0 to 1"},
      {R"({"notes": [{"freq": 440, "shape": "saw"}]})", "note 0: \"shape\" is \"sine\""},
      {R"({"notes": [{"rest": 0.5, "volume": 1}]})", "note 0: unknown member \"volume\""},
      {R"({"notes": [{"rest": 20}]})", "note 0: \"rest\" is a number from 0.001 to 10"},
      {R"({"notes": [{"rest": 1}]})", "\"notes\" are all rests"},
      {R"({"notes": [{"length": 10}, {"length": 10}, {"length": 10}, {"length": 10},
                     {"length": 10}, {"length": 10}, {"length": 10}]})",
       "more than 60"},
      {R"({"notes": ["C5"]})", "note 0: a note is an object"},
      {R"({"sweep": {"from": 100}})", "sweep: \"to\" is missing"},
      {R"({"sweep": {"from": 100, "to": 100000}})", "sweep: \"to\" is a number from 20"},
      {R"({"sweep": {"from": 100, "to": 200, "length": 0}})", "sweep: \"length\""},
      {R"({"sweep": {"from": 100, "to": 200, "filter": 3}})", "sweep: unknown member \"filter\""},
      {R"({"sweep": [100, 200]})", "\"sweep\" is an object"},
      {R"({"tone": {"instrument": "kazoo"}})", "tone: \"instrument\" is \"bell\""},
      {R"({"tone": {"instrument": "bell", "shape": "sine"}})", "give \"shape\" or \"instrument\""},
      {R"({"notes": [{"note": "C5", "release": 0}]})", "note 0: \"release\" is a number"},
      {R"({"sweep": {"from": 100, "to": 200, "attack": -1}})", "sweep: \"attack\""},
      {R"({"tune": []})", "\"tune\" is an object"},
      {R"({"tune": {"parts": []}})", "tune: \"parts\" is a list of 1 to 8 parts"},
      {R"({"tune": {"tempo": 5, "parts": [{"notes": "C5"}]}})", "tune: \"tempo\" is a number"},
      {R"({"tune": {"loop": 1, "parts": [{"notes": "C5"}]}})", "tune: \"loop\" is true or false"},
      {R"({"tune": {"reverb": 2, "parts": [{"notes": "C5"}]}})", "tune: \"reverb\""},
      {R"({"tune": {"speed": 2, "parts": [{"notes": "C5"}]}})", "tune: unknown member \"speed\""},
      {R"({"tune": {"parts": ["C5"]}})", "tune: part 0: a part is an object"},
      {R"({"tune": {"parts": [{"notes": ["C5"]}]}})", "tune: part 0: \"notes\" is a text"},
      {R"({"tune": {"parts": [{"notes": " | "}]}})", "tune: part 0: \"notes\" holds no notes"},
      {R"({"tune": {"parts": [{"notes": "C5", "octave": 1}]}})",
       "tune: part 0: unknown member \"octave\""},
      {R"({"tune": {"parts": [{"notes": "C5", "gate": 0}]}})", "tune: part 0: \"gate\""},
      {R"({"tune": {"parts": [{"notes": "C5", "pan": 2}]}})", "tune: part 0: \"pan\""},
      {R"({"tune": {"parts": [{"notes": "C5"}, {"notes": "C5 H4"}]}})",
       "tune: part 1: note 1 \"H4\": \"H4\" is not a note name"},
      {R"({"tune": {"parts": [{"notes": "C5 E5+Gb5+ A5"}]}})", "note 1 \"E5+Gb5+\": \"\" is not"},
      {R"({"tune": {"parts": [{"notes": "C5:x"}]}})", "note 0 \"C5:x\": the beats after \":\""},
      {R"({"tune": {"parts": [{"notes": "C5:0"}]}})", "note 0 \"C5:0\": the beats"},
      {R"({"tune": {"parts": [{"notes": "C5:"}]}})", "note 0 \"C5:\": the beats"},
      {R"({"tune": {"parts": [{"notes": "C4+D4+E4+F4+G4+A4+B4+C5+D5"}]}})", "a chord has 1 to 8"},
      {R"({"tune": {"parts": [{"notes": "- -:3"}]}})", "tune: its parts are all rests"},
      {R"({"tune": {"tempo": 20, "parts": [{"notes": "C5:30"}]}})", "more than 60"},
  };
  for (const auto& c : cases) {
    try {
      // Only a SoundError is caught. Another exception type leaves the loop and fails the test,
      // and a normal return reaches ADD_FAILURE.
      engine::ParseSound(json::parse(c.entry));
      ADD_FAILURE() << c.entry << " was accepted";
    } catch (const engine::SoundError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.entry << ": " << e.what();
    }
  }
}

// A WAV file's bytes: `format` 1 (PCM) or 3 (float), or 0xFFFE with `sub` as the real one.
std::vector<std::uint8_t> Wav(unsigned format, int channels, int rate, int bits,
                              const std::vector<std::uint8_t>& data, unsigned sub = 0) {
  std::vector<std::uint8_t> out;
  // WAV numbers are little-endian, low byte first. The casts drop whatever lies above the 16 bits.
  const auto u16 = [&](unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // Copies exactly four characters, so a shorter tag needs padding, as in "fmt " with its space.
  const auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
  const bool extensible = format == 0xFFFE;
  // The plain format chunk has 16 bytes. The extensible one adds a 2-byte size field and the 22
  // bytes that field announces, 40 in all.
  const std::uint32_t fmtSize = extensible ? 40 : 16;
  text("RIFF");
  // The RIFF size counts everything after itself: "WAVE", the two chunk headers of 8 bytes each,
  // the format and the data. With 400 data bytes and a plain format that is 436.
  u32(4 + 8 + fmtSize + 8 + static_cast<std::uint32_t>(data.size()));
  text("WAVE");
  text("fmt ");
  u32(fmtSize);
  u16(format);
  u16(static_cast<unsigned>(channels));
  u32(static_cast<std::uint32_t>(rate));
  // Bytes a second, then bytes a frame: 48000 Hz stereo at 16 bits gives 192000 and 4.
  u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
  u16(static_cast<unsigned>(channels * bits / 8));
  u16(static_cast<unsigned>(bits));
  if (extensible) {
    // The 22 bytes are the valid bits (2), the channel mask (4) and the sub-format identifier
    // (16).
    u16(22);
    u16(static_cast<unsigned>(bits));
    // The speaker mask: front left and front right for stereo, front centre for mono.
    u32(channels == 2 ? 3 : 4);
    u32(sub);  // the sub-format's first four bytes; the rest of the identifier follows
    for (int i = 0; i < 12; ++i) out.push_back(0);
  }
  text("data");
  u32(static_cast<std::uint32_t>(data.size()));
  // No padding byte is added after the data, so callers pass an even number of bytes to keep the
  // file well formed.
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// `frames` frames of (left, right) as the bytes of one sample format.
std::vector<std::uint8_t> Frames(int bits, bool isFloat, int channels, double left, double right,
                                 int frames) {
  std::vector<std::uint8_t> out;
  const auto put = [&](double v) {
    // Eight bytes hold the widest format, a double. Just the first bits / 8 of them are appended.
    std::uint8_t b[8] = {};
    if (isFloat && bits == 32) {
      const auto f = static_cast<float>(v);
      // Copies the host's own byte order, which matches the file's on a little-endian machine.
      std::memcpy(b, &f, 4);
    } else if (isFloat) {
      std::memcpy(b, &v, 8);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, so 0.5 becomes 192 and -0.25 becomes
      // 96.
      b[0] = static_cast<std::uint8_t>(std::lround(v * 128 + 128));
    } else {
      // Wider samples are signed and scaled by 2^(bits - 1): at 16 bits 0.5 is 16384, stored as
      // the bytes 00 40. The value must stay below 1, since 1.0 would give 32768 and wrap to the
      // lowest sample.
      const auto whole = static_cast<std::int64_t>(std::llround(v * std::ldexp(1.0, bits - 1)));
      for (int i = 0; i < bits / 8; ++i) b[i] = static_cast<std::uint8_t>(whole >> (8 * i));
    }
    out.insert(out.end(), b, b + bits / 8);
  };
  for (int i = 0; i < frames; ++i) {
    put(left);
    // In mono the right value is dropped, and the left one alone makes the frame.
    if (channels == 2) put(right);
  }
  return out;
}

TEST(Sound, WavFilesOfEveryFormatAreConvertedToTheClipFormat) {
  struct Case {
    const char* name;
    unsigned format;
    int channels, rate, bits;
    unsigned sub = 0;
  };
  const std::vector<Case> cases = {
      {"8-bit mono", 1, 1, 24000, 8},
      {"16-bit stereo", 1, 2, 48000, 16},
      {"24-bit stereo", 1, 2, 44100, 24},
      {"32-bit stereo", 1, 2, 22050, 32},
      {"float stereo", 3, 2, 48000, 32},
      {"double mono", 3, 1, 16000, 64},
      {"extensible 16-bit", 0xFFFE, 2, 32000, 16, 1},
      {"extensible float", 0xFFFE, 2, 48000, 32, 3},
  };
  for (const auto& c : cases) {
    // An extensible file hides its real format in `sub`, so both places decide how the samples are
    // written.
    const bool isFloat = c.format == 3 || c.sub == 3;
    const int frames = c.rate / 10;  // 0.1 s
    const auto bytes = Wav(c.format, c.channels, c.rate, c.bits,
                           Frames(c.bits, isFloat, c.channels, 0.5, -0.25, frames), c.sub);
    const auto format = engine::ReadWavFormat(bytes);
    EXPECT_EQ(format.frames, static_cast<std::size_t>(frames)) << c.name;
    EXPECT_NEAR(format.seconds(), 0.1, 1e-9) << c.name;
    const auto clip = engine::DecodeWav(bytes);
    // Whatever the source rate, 0.1 s must come out as about 4800 frames. Resampling may round to
    // a neighbouring count.
    EXPECT_NEAR(static_cast<double>(clip.frames()), 0.1 * kClipRate, 1) << c.name;
    // The input is constant, so a sample from the middle shows the converted level without any
    // effect of the clip's ends.
    const std::size_t mid = clip.frames() / 2;
    EXPECT_NEAR(clip.samples[mid * 2], 0.5f, 0.01f) << c.name;
    EXPECT_NEAR(clip.samples[mid * 2 + 1], c.channels == 2 ? -0.25f : 0.5f, 0.01f)
        << c.name << ": mono plays on both sides";
  }

  // The file is read and named in what is wrong with it.
  testing_support::TempFolder folder;
  // 2400 one-byte frames at 24000 Hz make 0.1 s. The byte 0xC0 is 192, a steady 0.5.
  const auto good = Wav(1, 1, 24000, 8, std::vector<std::uint8_t>(2400, 0xC0));
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before
  // LoadWav opens the file.
  std::ofstream(folder.path() / "click.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
  EXPECT_NEAR(engine::LoadWav(folder.path() / "click.wav").seconds(), 0.1, 1e-6);
  std::ofstream(folder.path() / "noise.wav") << "not a sound";
  // One file doesn't exist and the other isn't a WAV file. Both errors must carry the file's name.
  for (const char* name : {"absent.wav", "noise.wav"}) {
    try {
      engine::LoadWav(folder.path() / name);
      ADD_FAILURE() << name;
    } catch (const engine::SoundError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(Sound, DamagedWavFilesAreRefusedWithTheReason) {
  // 100 stereo frames of 4 bytes, 400 bytes of data, which the damaged copies below start from.
  const auto pcm = Frames(16, false, 2, 0.5, 0.5, 100);
  auto cut = Wav(1, 2, 48000, 16, pcm);
  // The header still promises 400 bytes, so the reader must compare that with what is really
  // there.
  cut.resize(cut.size() - 50);
  auto noFmt = Wav(1, 2, 48000, 16, pcm);
  // Offset 12 is the tag of the first chunk, after "RIFF", the size and "WAVE". Renamed, the chunk
  // counts as an unknown one and no format is found.
  std::memcpy(noFmt.data() + 12, "junk", 4);
  auto badAlign = Wav(1, 2, 48000, 16, pcm);
  // Offset 32 is the low byte of the frame size, which is 4 for 16-bit stereo.
  badAlign[32] = 3;  // bytes a frame
  auto odd = Wav(1, 2, 48000, 16, pcm);
  // Offset 40 is the low byte of the data size. 400 is 0x190, so taking one from 0x90 needs no
  // borrow and gives 399, which 4 doesn't divide.
  odd[40] = static_cast<std::uint8_t>(odd[40] - 1);  // the data's size, one byte short of a frame
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a WAV file"},
      {"cut short", cut, "the sound data is cut short: the file ends 50 bytes early"},
      {"no format", noFmt, "no \"fmt \" chunk"},
      {"compressed", Wav(2, 1, 22050, 4, std::vector<std::uint8_t>(64)), "compressed (format 2)"},
      {"three channels", Wav(1, 3, 48000, 16, std::vector<std::uint8_t>(60)), "3 channels"},
      {"12 bits", Wav(1, 1, 48000, 12, std::vector<std::uint8_t>(60)), "12 bits are not read"},
      {"16-bit floats", Wav(3, 1, 48000, 16, std::vector<std::uint8_t>(60)), "(floats)"},
      {"rate", Wav(1, 1, 500, 16, std::vector<std::uint8_t>(60)), "rate of 500"},
      {"frame size", badAlign, "says 3 bytes a frame where its format takes 4"},
      {"half a frame", odd, "in the middle of a frame"},
      {"empty", Wav(1, 1, 48000, 16, {}), "holds no sound"},
  };
  // As with the sound entries, a fragment of the message is enough, but the exception has to be a
  // SoundError.
  for (const auto& c : cases) {
    try {
      engine::DecodeWav(c.bytes);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const engine::SoundError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

}  // namespace
