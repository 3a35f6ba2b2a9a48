// Small WAV files for the tests of sound loading: mono, 8000 frames a second.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// A WAV file of `bits` (8 or 16) bits a sample whose data chunk claims `claimed` bytes and
// holds `held` bytes of `fill` (silence is 0x80 for 8 bits, 0 for 16).
inline std::string MonoWav(int bits, std::uint32_t claimed, std::uint32_t held, char fill) {
  std::string out = "RIFF";
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  const auto u16 = [&](std::uint32_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  const auto bytesPerFrame = static_cast<std::uint32_t>(bits / 8);
  u32(36 + claimed);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // plain samples
  u16(1);  // one channel
  u32(8000);
  u32(8000 * bytesPerFrame);
  u16(bytesPerFrame);
  u16(static_cast<std::uint32_t>(bits));
  out += "data";
  u32(claimed);
  out.append(held, fill);
  return out;
}

}  // namespace testing_support
