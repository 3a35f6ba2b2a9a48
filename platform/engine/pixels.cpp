// Picture decoding through stb_image, limited to PNG and JPEG.
#include "platform/engine/pixels.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/engine/resources.h"

namespace engine {

namespace {

// Input shorter than the signature, empty input included, is simply no match.
bool StartsWith(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

// Lets a unique_ptr own stb's buffer, so it is released on every way out of DecodePicture, even if
// allocating the copy throws.
struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// `from` scaled down to `width` x `height`: each pixel the average of the block it covers,
// weighted by alpha, so that a transparent pixel's colour does not bleed into its neighbours.
std::shared_ptr<PixelImage> ScaledDown(const stbi_uc* from, int fromWidth, int fromHeight,
                                       int width, int height) {
  auto image = std::make_shared<PixelImage>();
  image->width = width;
  image->height = height;
  image->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const auto edge = [](int i, int length, int parts) {
    return static_cast<int>(static_cast<long long>(i) * length / parts);
  };
  std::uint8_t* out = image->rgba.data();
  for (int y = 0; y < height; ++y) {
    const int y0 = edge(y, fromHeight, height),
              y1 = std::max(y0 + 1, edge(y + 1, fromHeight, height));
    for (int x = 0; x < width; ++x, out += 4) {
      const int x0 = edge(x, fromWidth, width),
                x1 = std::max(x0 + 1, edge(x + 1, fromWidth, width));
      std::uint64_t r = 0, g = 0, b = 0, a = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const stbi_uc* p = from + (static_cast<std::size_t>(sy) * fromWidth + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, p += 4) {
          r += std::uint64_t{p[0]} * p[3];
          g += std::uint64_t{p[1]} * p[3];
          b += std::uint64_t{p[2]} * p[3];
          a += p[3];
        }
      }
      const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
      if (a > 0) {
        out[0] = static_cast<std::uint8_t>((r + a / 2) / a);
        out[1] = static_cast<std::uint8_t>((g + a / 2) / a);
        out[2] = static_cast<std::uint8_t>((b + a / 2) / a);
      }
      out[3] = static_cast<std::uint8_t>((a + count / 2) / count);
    }
  }
  return image;
}

}  // namespace

std::shared_ptr<const PixelImage> DecodePicture(std::string_view bytes, std::string* error,
                                                int fitWithin) {
  const auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // stb reads more formats than these two; anything else is not a picture the game takes.
  const bool png = StartsWith(bytes, "\x89PNG\r\n\x1a\n");
  const bool jpeg = StartsWith(bytes, "\xff\xd8\xff");
  if (!png && !jpeg) return fail("not a PNG or JPEG picture");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("the file is too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels))
    return fail(std::string("a damaged picture (") + stbi_failure_reason() + ")");
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
    return fail("a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, larger than " + std::to_string(kMaxPictureSide) + " on a side");
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(data, length, &w, &h, &channels, 4));
  if (!pixels) return fail(std::string("a damaged picture (") + stbi_failure_reason() + ")");
  if (fitWithin > 0 && (w > fitWithin || h > fitWithin)) {
    const double scale = static_cast<double>(fitWithin) / std::max(w, h);
    const int width = std::clamp(static_cast<int>(std::lround(w * scale)), 1, fitWithin);
    const int height = std::clamp(static_cast<int>(std::lround(h * scale)), 1, fitWithin);
    return ScaledDown(pixels.get(), w, h, width, height);
  }
  auto image = std::make_shared<PixelImage>();
  image->width = w;
  image->height = h;
  image->rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::memcpy(image->rgba.data(), pixels.get(), image->rgba.size());
  return image;
}

std::shared_ptr<const Sprite> SpriteOfPixels(std::string name,
                                             std::shared_ptr<const PixelImage> pixels,
                                             float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  // The size has to be read before pixels is moved into the sprite below. With null pixels
  // sizePixels keeps its default.
  if (pixels)
    sprite->sizePixels = {static_cast<float>(pixels->width), static_cast<float>(pixels->height)};
  sprite->pixelsPerUnit = pixelsPerUnit;
  sprite->pivot = {0.5f, 0.5f};
  sprite->pixels = std::move(pixels);
  return sprite;
}

}  // namespace engine
