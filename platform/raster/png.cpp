// PNG encoding: the rows filtered with one fixed filter and deflated by zlib at its fastest.
// A picture's flat fills turn into long runs of zeros under the filter, which the fastest
// level packs about as well as the slow ones, in a fraction of the time.
#include "platform/raster/png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace raster {

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Each row starts with its filter: Sub, each byte less the byte one pixel to its left.
constexpr std::uint8_t kSubFilter = 1;
constexpr int kColourRgb = 2, kColourRgba = 6;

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

// The rows, each behind its filter byte, in RGB (`opaque`) or RGBA; false when a pixel is
// see-through and `opaque` was asked.
bool FilterRows(const Pixmap& pixmap, bool opaque, std::uint8_t* to) {
  const int w = pixmap.width();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * 4);
  for (int y = 0; y < pixmap.height(); ++y) {
    pixmap.RowToRgba8(y, rgba.data());
    *to++ = kSubFilter;
    const std::uint8_t* from = rgba.data();
    // The pixel before the row's first counts as zero.
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    for (int x = 0; x < w; ++x, from += 4) {
      if (opaque && from[3] != 255) return false;
      *to++ = static_cast<std::uint8_t>(from[0] - r);
      *to++ = static_cast<std::uint8_t>(from[1] - g);
      *to++ = static_cast<std::uint8_t>(from[2] - b);
      if (!opaque) *to++ = static_cast<std::uint8_t>(from[3] - a);
      r = from[0], g = from[1], b = from[2], a = from[3];
    }
  }
  return true;
}

}  // namespace

std::string EncodePng(const Pixmap& pixmap) {
  const int w = pixmap.width(), h = pixmap.height();
  if (w <= 0 || h <= 0) return {};
  // Without any see-through pixel (an album picture) the file leaves alpha out.
  const auto size = [&](std::size_t channels) {
    return (static_cast<std::size_t>(w) * channels + 1) * static_cast<std::size_t>(h);
  };
  // Written whole before they are read: no need to clear them first.
  std::unique_ptr<std::uint8_t[]> filtered(new std::uint8_t[size(4)]);
  bool opaque = FilterRows(pixmap, true, filtered.get());
  if (!opaque) FilterRows(pixmap, false, filtered.get());
  const std::size_t filteredSize = size(opaque ? 3 : 4);

  const std::size_t bound = compressBound(static_cast<uLong>(filteredSize));
  std::unique_ptr<std::uint8_t[]> packed(new std::uint8_t[bound]);
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return {};
  z.next_in = filtered.get();
  z.avail_in = static_cast<uInt>(filteredSize);
  z.next_out = packed.get();
  z.avail_out = static_cast<uInt>(bound);
  const int done = deflate(&z, Z_FINISH);
  const std::size_t packedSize = z.total_out;
  deflateEnd(&z);
  if (done != Z_STREAM_END) return {};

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
  PutChunk(out, "IDAT", packed.get(), packedSize);
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace raster
