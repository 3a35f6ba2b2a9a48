// Pictures decoded while the game runs: PNG and JPEG bytes (any size up to a cap) into
// straight RGBA pixels, which a run-time Sprite carries for the backend to draw. Decoding is
// the engine's, without any window, so a headless run checks a picture as the window would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Sprite;

// Rows from the top, 4 bytes a pixel (red, green, blue, alpha), not premultiplied.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Pictures larger than this on a side are refused: a small file can claim a huge picture.
inline constexpr int kMaxPictureSide = 4096;

// The decoded picture, or nullptr with the reason in `error` (not a PNG or JPEG picture, a
// damaged one, one larger than kMaxPictureSide on a side). With `fitWithin`, a picture larger
// than that on a side is scaled down, its shape kept, so that it fits: what a small file
// claims then costs no more memory than what it is shown as.
std::shared_ptr<const PixelImage> DecodePicture(std::string_view bytes, std::string* error,
                                                int fitWithin = 0);

// A sprite covering the whole picture, `pixelsPerUnit` picture pixels a world unit, its pivot
// at the centre.
std::shared_ptr<const Sprite> SpriteOfPixels(std::string name,
                                             std::shared_ptr<const PixelImage> pixels,
                                             float pixelsPerUnit);

}  // namespace engine
