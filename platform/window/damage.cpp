// Tiles of the screen and the rectangles of those a frame changed.
#include "platform/window/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace window {

namespace {

std::uint64_t Mix(std::uint64_t x) {
  // The finaliser of splitmix64: every input bit reaches every output bit.
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

// The size goes into the starting value because the tail is padded with zeros: without it, "a" and
// "a" followed by a zero byte would hash alike. Whole 8-byte words are chained through h, so their
// order counts, and memcpy lets `data` have any alignment.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint64_t h = Mix(seed ^ (size * 0x9e3779b97f4a7c15ULL));
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = Mix(h ^ word) + 0x9e3779b97f4a7c15ULL;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes + i, size - i);
  return Mix(h ^ tail ^ 0xff51afd7ed558ccdULL);
}

// Must come before the frame's Add calls. A new size also drops known_, since End could not
// compare two grids of different shapes tile by tile.
void Damage::Begin(int width, int height) {
  if (width != width_ || height != height_) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Rounded up so a partial tile at the edge counts: 100 pixels make (100 + 31) / 32 = 4
    // columns.
    columns_ = (width_ + kTile - 1) / kTile;
    rows_ = (height_ + kTile - 1) / kTile;
    known_ = false;
  }
  tiles_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
}

void Damage::Add(float left, float top, float right, float bottom, std::uint64_t signature) {
  // Written as negations so that a NaN edge is refused too.
  if (!(right > left) || !(bottom > top)) return;
  const auto tile = [](float v, int count) {
    return std::clamp(static_cast<int>(std::floor(v / kTile)), 0, count - 1);
  };
  if (columns_ == 0 || rows_ == 0 || right <= 0 || bottom <= 0 || left >= width_ ||
      top >= height_)
    return;
  // The far edge is included: a box from 40 to 64 marks tiles 1 and 2.
  const int c0 = tile(left, columns_), c1 = tile(right, columns_);
  const int r0 = tile(top, rows_), r1 = tile(bottom, rows_);
  for (int r = r0; r <= r1; ++r) {
    std::uint64_t* row = &tiles_[static_cast<std::size_t>(r) * columns_];
    // Chaining on the old value makes drawing order matter. Mix(0) is 0, so the added constant
    // keeps a drawn tile from falling back to the 0 of an untouched one when row[c] equals the
    // signature.
    for (int c = c0; c <= c1; ++c) row[c] = Mix(row[c] ^ signature) + 0x632be59bd9b4e019ULL;
  }
}

const std::vector<PixelRect>& Damage::End() {
  changed_.clear();
  if (!known_) {
    if (width_ > 0 && height_ > 0) changed_.push_back({0, 0, width_, height_});
  } else {
    // Runs of changed tiles along each row; a run that spans the same columns as one in the
    // row above makes that rectangle taller.
    struct Open {
      // Half-open ranges of tiles: c1 and r1 are one past the last.
      int c0, c1, r0, r1;
    };
    std::vector<Open> open, done;
    for (int r = 0; r < rows_; ++r) {
      std::vector<Open> next;
      for (int c = 0; c < columns_;) {
        const std::size_t at = static_cast<std::size_t>(r) * columns_ + c;
        if (tiles_[at] == shown_[at]) {
          ++c;
          continue;
        }
        int end = c;
        while (end < columns_ && tiles_[static_cast<std::size_t>(r) * columns_ + end] !=
                                     shown_[static_cast<std::size_t>(r) * columns_ + end])
          ++end;
        const auto above = std::find_if(open.begin(), open.end(), [&](const Open& o) {
          return o.c0 == c && o.c1 == end && o.r1 == r;
        });
        if (above != open.end()) {
          next.push_back({c, end, above->r0, r + 1});
          open.erase(above);
        } else {
          next.push_back({c, end, r, r + 1});
        }
        c = end;
      }
      // Whatever is still in `open` found no matching run in this row and can grow no further.
      done.insert(done.end(), open.begin(), open.end());
      open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    for (const Open& o : done) {
      // Back to pixels, cut at the screen's edge: on a 100 × 64 screen, columns 2 to 4 and rows 0
      // to 2 give x 64, width 36, height 64.
      const int x = o.c0 * kTile, y = o.r0 * kTile;
      changed_.push_back(
          {x, y, std::min(o.c1 * kTile, width_) - x, std::min(o.r1 * kTile, height_) - y});
    }
    if (changed_.size() > kMaxRects) {
      int l = width_, t = height_, r = 0, b = 0;
      for (const auto& c : changed_) {
        l = std::min(l, c.x), t = std::min(t, c.y);
        r = std::max(r, c.x + c.w), b = std::max(b, c.y + c.h);
      }
      changed_.assign(1, {l, t, r - l, b - t});
    }
  }
  // This frame becomes the one to compare with; the old buffer is reused and zeroed by the next
  // Begin.
  shown_.swap(tiles_);
  known_ = true;
  return changed_;
}

}  // namespace window
