// PNG encoding for the game's own pictures. The rows go unfiltered into a deflate stream made
// here with the format's fixed codes and two kinds of match only: the bytes one pixel to the
// left (a run of one colour along a row) and the bytes one row up (a row that repeats the one
// above). That is what the album's flat synthetic pictures are made of, backdrops, shapes and
// a few emoji: a 960 × 600 picture packs to about a sixteenth of its size (a third larger than
// zlib's fastest level makes it) at a small part of zlib's cost, since nothing is hashed or
// searched; every other byte goes as it is. zlib sums the chunks (crc32).
#include "platform/raster/png.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace raster {

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kNoFilter = 0;  // each row behind its filter byte, as it is
constexpr int kColourRgb = 2, kColourRgba = 6;
constexpr int kMinMatch = 3, kMaxMatch = 258;
constexpr std::size_t kMaxDistance = 32768;

void PutBig32(std::string& out, std::uint32_t v) {
  const char bytes[] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                        static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(bytes, 4);
}

// A chunk: its length, type, data and the CRC of type and data.
void PutChunk(std::string& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  PutBig32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.append(type, 4);
  if (size > 0) out.append(reinterpret_cast<const char*>(data), size);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start),
                          static_cast<uInt>(out.size() - start));
  PutBig32(out, static_cast<std::uint32_t>(crc));
}

// Bits into bytes, the first bit of each code in the lowest bit still free, as deflate wants.
class Bits {
 public:
  explicit Bits(std::string& out) : out_(out) {}
  void Put(std::uint32_t bits, int count) {
    buffer_ |= static_cast<std::uint64_t>(bits) << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<char>(buffer_ & 0xff));
      buffer_ >>= 8;
      used_ -= 8;
    }
  }
  void Finish() {
    if (used_ > 0) out_.push_back(static_cast<char>(buffer_ & 0xff));
    buffer_ = 0;
    used_ = 0;
  }

 private:
  std::string& out_;
  std::uint64_t buffer_ = 0;
  int used_ = 0;
};

std::uint32_t Reversed(std::uint32_t code, int length) {
  std::uint32_t out = 0;
  for (int i = 0; i < length; ++i) out |= ((code >> i) & 1u) << (length - 1 - i);
  return out;
}

struct Code {
  std::uint32_t bits = 0;  // reversed, ready to put
  int length = 0;
};

// The fixed codes of literals and lengths (0..287), and the base lengths of the length codes.
struct FixedCodes {
  std::array<Code, 288> symbols;
  // For each match length 3..258: its symbol's code followed by its extra bits, in one.
  std::array<Code, kMaxMatch + 1> lengths;
  FixedCodes() {
    for (int s = 0; s < 288; ++s) {
      std::uint32_t code;
      int length;
      if (s < 144) code = 0x30 + s, length = 8;
      else if (s < 256) code = 0x190 + (s - 144), length = 9;
      else if (s < 280) code = s - 256, length = 7;
      else code = 0xc0 + (s - 280), length = 8;
      symbols[static_cast<std::size_t>(s)] = {Reversed(code, length), length};
    }
    static constexpr int kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int length = kMinMatch; length <= kMaxMatch; ++length) {
      int i = 28;
      while (kBase[i] > length) --i;
      const Code& symbol = symbols[static_cast<std::size_t>(257 + i)];
      lengths[static_cast<std::size_t>(length)] = {
          symbol.bits | (static_cast<std::uint32_t>(length - kBase[i]) << symbol.length),
          symbol.length + kExtra[i]};
    }
  }
};

// A distance's fixed 5-bit code followed by its extra bits, in one.
Code DistanceCode(std::size_t distance) {
  static constexpr int kBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  int i = 29;
  while (static_cast<std::size_t>(kBase[i]) > distance) --i;
  const int extra = i < 4 ? 0 : i / 2 - 1;
  return {Reversed(static_cast<std::uint32_t>(i), 5) |
              (static_cast<std::uint32_t>(distance - static_cast<std::size_t>(kBase[i])) << 5),
          5 + extra};
}

// How many bytes from `at` on (before `end`) repeat those `distance` before them, at most
// kMaxMatch.
std::size_t Run(const std::uint8_t* data, std::size_t end, std::size_t at, std::size_t distance) {
  const std::size_t limit = std::min<std::size_t>(kMaxMatch, end - at);
  const std::uint8_t* p = data + at;
  const std::uint8_t* q = p - distance;
  std::size_t n = 0;
  while (n + 8 <= limit) {
    std::uint64_t a, b;
    std::memcpy(&a, p + n, 8);
    std::memcpy(&b, q + n, 8);
    if (a != b) return n + static_cast<std::size_t>(__builtin_ctzll(a ^ b) / 8);
    n += 8;
  }
  while (n < limit && p[n] == q[n]) ++n;
  return n;
}

// The Adler-32 sum of the stream's bytes. Over a block of n bytes the second sum grows by n
// times the first, plus each byte times its distance from the block's end: with SSE2 that is
// worked out sixteen bytes at a time from sums of the bytes, of their running totals and of
// the bytes weighted by their place among the sixteen; elsewhere zlib sums it.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* p, std::size_t n) {
#if defined(__SSE2__)
  constexpr std::uint32_t kBase = 65521;
  constexpr std::size_t kBlock = 5552 / 16 * 16;  // no lane overflows before a block ends
  std::uint64_t a = adler & 0xffff, b = adler >> 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  const auto total = [](__m128i v) {
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return std::uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
  };
  while (n >= 16) {
    const std::size_t length = std::min(n, kBlock) / 16 * 16;
    __m128i sums = zero, runs = zero, weighted = zero;
    for (std::size_t i = 0; i < length; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      runs = _mm_add_epi32(runs, sums);
      sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
      weighted = _mm_add_epi32(
          weighted, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow),
                                  _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh)));
    }
    b = (b + length * a + 16 * total(runs) + total(weighted)) % kBase;
    a = (a + total(sums)) % kBase;
    p += length;
    n -= length;
  }
  for (; n > 0; --n, ++p) {
    a += *p;
    b += a;
  }
  return static_cast<std::uint32_t>((b % kBase) << 16 | (a % kBase));
#else
  return static_cast<std::uint32_t>(adler32_z(adler, p, n));
#endif
}

// Rows into a zlib stream: one deflate block with the fixed codes, each byte either a match
// with the bytes one pixel back or one row back, whichever runs longer, or a literal. The rows
// come a few dozen at a time into a window that keeps the row before them, so that a row can
// match the one above; a match ends where the rows given so far end.
class RowPacker {
 public:
  static constexpr int kRowsAtOnce = 32;

  RowPacker(std::size_t pixel, std::size_t row)
      : pixel_(pixel),
        row_(row),
        up_(row <= kMaxDistance),
        left_(DistanceCode(pixel)),
        above_(up_ ? DistanceCode(row) : Code{}),
        window_(row * (kRowsAtOnce + 1)),
        bits_(out_) {
    out_.push_back(static_cast<char>(0x78));  // deflate, a 32K window
    out_.push_back(static_cast<char>(0x01));  // the fastest kind, no dictionary
    bits_.Put(1, 1);                          // the last block
    bits_.Put(1, 2);                          // with the fixed codes
  }
  // Where the next `rows` rows go (each behind its filter byte).
  std::uint8_t* Rows() { return window_.data() + kept_; }
  // Packs the `rows` rows written there.
  void Pack(int rows) {
    const std::size_t begin = kept_, end = kept_ + static_cast<std::size_t>(rows) * row_;
    const std::uint8_t* d = window_.data();
    adler_ = Adler32(adler_, d + begin, end - begin);
    for (std::size_t at = begin; at < end;) {
      const std::size_t runLeft = at >= pixel_ ? Run(d, end, at, pixel_) : 0;
      const std::size_t runUp = up_ && at >= row_ ? Run(d, end, at, row_) : 0;
      const std::size_t run = std::max(runLeft, runUp);
      if (run >= kMinMatch) {
        const Code& length = codes_.lengths[run];
        bits_.Put(length.bits, length.length);
        const Code& distance = runUp >= runLeft ? above_ : left_;
        bits_.Put(distance.bits, distance.length);
        at += run;
      } else {
        const Code& literal = codes_.symbols[d[at]];
        bits_.Put(literal.bits, literal.length);
        ++at;
      }
    }
    // The last row stays, for the next rows to match.
    std::memmove(window_.data(), window_.data() + end - row_, row_);
    kept_ = row_;
  }
  std::string Finish() {
    const Code& end = codes_.symbols[256];
    bits_.Put(end.bits, end.length);
    bits_.Finish();
    PutBig32(out_, adler_);
    return std::move(out_);
  }

 private:
  static inline const FixedCodes codes_;
  std::size_t pixel_, row_;
  bool up_;
  Code left_, above_;
  std::vector<std::uint8_t> window_;
  std::size_t kept_ = 0;
  std::uint32_t adler_ = 1;
  std::string out_;
  Bits bits_;
};

// The pixmap's rows packed, in RGB (`opaque`) or RGBA; nothing when a pixel is see-through
// and `opaque` was asked.
bool PackInto(RowPacker& packer, const Pixmap& pixmap, int rows, bool opaque) {
  const auto row = static_cast<std::size_t>(pixmap.width()) * (opaque ? 3 : 4) + 1;
  for (int y = 0; y < rows; y += RowPacker::kRowsAtOnce) {
    const int count = std::min(RowPacker::kRowsAtOnce, rows - y);
    std::uint8_t* to = packer.Rows();
    for (int r = 0; r < count; ++r, to += row) {
      to[0] = kNoFilter;
      if (!opaque)
        pixmap.RowToRgba8(y + r, to + 1);
      else if (!pixmap.RowToRgb8(y + r, to + 1))
        return false;
    }
    packer.Pack(count);
  }
  return true;
}

// The file around the packed rows.
std::string File(int w, int h, bool opaque, const std::string& packed) {
  if (packed.size() > 0xffffffffu) return {};
  std::string out(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  std::uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits a channel
  header[9] = static_cast<std::uint8_t>(opaque ? kColourRgb : kColourRgba);
  // Compression, filtering and interlace: the only methods there are, no interlace.
  PutChunk(out, "IHDR", header, sizeof header);
  PutChunk(out, "IDAT", reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace

std::string EncodePng(const Pixmap& pixmap) {
  const int w = pixmap.width(), h = pixmap.height();
  if (w <= 0 || h <= 0) return {};
  const auto rgb = static_cast<std::size_t>(w) * 3 + 1, rgba = static_cast<std::size_t>(w) * 4 + 1;
  // Without any see-through pixel (an album picture) the file leaves alpha out.
  {
    RowPacker packer(3, rgb);
    if (PackInto(packer, pixmap, h, true)) return File(w, h, true, packer.Finish());
  }
  RowPacker packer(4, rgba);
  PackInto(packer, pixmap, h, false);
  return File(w, h, false, packer.Finish());
}

class OpaquePng::Packer : public RowPacker {
 public:
  using RowPacker::RowPacker;
};

OpaquePng::OpaquePng(int width, int height)
    : width_(width),
      height_(height),
      packer_(std::make_unique<Packer>(3, static_cast<std::size_t>(std::max(width, 0)) * 3 + 1)) {}

OpaquePng::~OpaquePng() = default;

bool OpaquePng::Add(const Pixmap& band, int rows) {
  failed_ = failed_ || width_ <= 0 || band.width() != width_ || rows < 0 ||
            rows > band.height() || done_ + rows > height_ ||
            !PackInto(*packer_, band, rows, true);
  done_ += rows;
  return !failed_;
}

std::string OpaquePng::Finish() {
  if (failed_ || done_ != height_ || height_ <= 0) return {};
  return File(width_, height_, true, packer_->Finish());
}

}  // namespace raster
