// Which parts of the screen a frame changes. The screen is cut into square tiles; each tile
// keeps one hash of the signatures of everything drawn over it, in drawing order. A tile whose
// hash is the one of the frame before shows the same pixels (the same things, drawn the same
// way, in the same order), so only the other tiles need drawing again; a frame where no tile
// changed needs no drawing at all. The changed tiles come out as a few rectangles.
//
// Knows nothing of how things are drawn (the window's draw list gives bounds and signatures),
// so it is the same for every renderer.
#pragma once

#include <cstdint>
#include <vector>

namespace window {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

class Damage {
 public:
  static constexpr int kTile = 32;  // pixels a side
  // More rectangles than this are drawn as the one round them all.
  static constexpr std::size_t kMaxRects = 12;

  // Starts a frame of width × height pixels (origin top-left, rows going down).
  void Begin(int width, int height);
  // One thing drawn, in drawing order: the box it may touch (pixels, edges included) and what
  // it draws there.
  void Add(float left, float top, float right, float bottom, std::uint64_t signature);
  // Ends the frame: where it differs from the frame ended before, as rectangles clipped to
  // the screen; the whole screen after Forget, at the first frame or when the size changed.
  const std::vector<PixelRect>& End();
  // The next frame is drawn anew everywhere (what was shown is lost).
  void Forget() { known_ = false; }

 private:
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
  std::vector<std::uint64_t> tiles_, shown_;
  std::vector<PixelRect> changed_;
  bool known_ = false;  // shown_ holds what the screen shows
};

// A 64-bit hash of bytes, for signatures.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed = 0);

}  // namespace window
