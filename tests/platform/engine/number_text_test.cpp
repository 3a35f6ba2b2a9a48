// The printf and strtod number texts, used where the standard library lacks the
// floating-point conversions, give exactly what the standard conversions give.
#include "platform/engine/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The reference text: to_chars without a format writes the shortest text that reads back as the
// same value of type T. It adds no terminating zero, so the string's end comes from the returned
// pointer.
template <class T>
std::string Standard(T value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(NumberText, PrintfGivesTheStandardShortestText) {
  // Sizes on both sides of the change between plain and exponent notation, where the shorter form
  // wins: 1e-5 is written "1e-05", but 0.001 stays plain because "1e-03" is no shorter. Negative
  // zero, the extremes of the range and the infinities are here too.
  const std::vector<double> chosen = {0.0,
                                      -0.0,
                                      1,
                                      5,
                                      7.5,
                                      10,
                                      100,
                                      123456,
                                      1e15,
                                      1e16,
                                      1e20,
                                      1e21,
                                      1.5e22,
                                      0.1,
                                      0.001,
                                      1e-5,
                                      1.25e-7,
                                      0.3 + 0.6,
                                      2.0 / 3,
                                      1.0 / 60,
                                      177.17,
                                      -42.125,
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::min(),
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity()};
  for (const double v : chosen) {
    EXPECT_EQ(engine::ShortestTextByPrintf(v), Standard(v)) << v;
    // The shortest digits depend on the type: 1.0 / 60 needs 0.016666666666666666 as a double but
    // only 0.016666668 as a float.
    EXPECT_EQ(engine::ShortestTextByPrintf(static_cast<float>(v)), Standard(static_cast<float>(v)))
        << v;
  }
  EXPECT_EQ(engine::ShortestTextByPrintf(std::numeric_limits<double>::quiet_NaN()),
            Standard(std::numeric_limits<double>::quiet_NaN()));

  // Any bit pattern, and the numbers a game writes: seconds to a ten-millionth, pixels.
  std::mt19937_64 random(27);
  // The generator has a fixed seed, so a failure repeats on the next run. ASSERT stops at the
  // first one instead of reporting thousands.
  for (int i = 0; i < 20000; ++i) {
    const double any = std::bit_cast<double>(random());
    if (std::isnan(any)) continue;
    ASSERT_EQ(engine::ShortestTextByPrintf(any), Standard(any)) << any;
    const float anyFloat = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isnan(anyFloat)) {
      ASSERT_EQ(engine::ShortestTextByPrintf(anyFloat), Standard(anyFloat)) << anyFloat;
    }
    // The remainder divided by 1e3 gives 0 to just under 10,000,000 with three decimals, for
    // example 1234567 becomes 1234.567.
    const double seconds =
        std::round(static_cast<double>(random() % 10'000'000'000) / 1e3 * 1e7) / 1e7;
    ASSERT_EQ(engine::ShortestTextByPrintf(seconds), Standard(seconds)) << seconds;
    const float pixel = static_cast<float>(random() % 1280) + 0.5f;
    ASSERT_EQ(engine::ShortestTextByPrintf(pixel), Standard(pixel)) << pixel;
  }
}

TEST(NumberText, StrtodReadsWhatTheStandardConversionReads) {
  for (const char* text :
       {"0",  "5",  "7.5",  ".5", "5.",    "1e3", "1E-3", "-2.25", "1e400", "1e-400", "", " 1",
        "1 ", "+1", "0x10", "1e", "1.2.3", "abc", "inf",  "nan",   "12abc", "-",      "."}) {
    double standard = -1, ours = -1;
    const std::string_view t(text);
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), standard);
    // Accepted means the whole text was used without error. "12abc" yields 12 but stops at the
    // "a", and "1e400" is out of range, so both count as refused. Plain strtod would also take "
    // 1", "+1" and "0x10", which from_chars does not read whole.
    const bool standardWhole = error == std::errc() && end == t.data() + t.size();
    EXPECT_EQ(engine::ReadNumberByStrtod(t, ours), standardWhole) << '"' << text << '"';
    // Values are compared only for accepted texts, and "nan" is left out because NaN is not equal
    // to itself.
    if (standardWhole && !std::isnan(standard)) {
      EXPECT_EQ(ours, standard) << text;
    }
  }
}

}  // namespace
