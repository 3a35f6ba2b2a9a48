// Picture decoding through stb_image, limited to PNG and JPEG.
#include "platform/engine/pixels.h"

#include <stb/stb_image.h>

#include <climits>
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

}  // namespace

std::shared_ptr<const PixelImage> DecodePicture(std::string_view bytes, std::string* error) {
  const auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // stb reads more formats than these two; anything else is not a picture the game takes.
  const bool png = StartsWith(bytes, "\x89PNG\r\n\x1a\n");
  const bool jpeg = StartsWith(bytes, "\xff\xd8\xff");
  if (!png && !jpeg) return fail("not a PNG or JPEG picture");
  // stb takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("the file is too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Reads the dimensions without decoding the pixels, so an oversized picture is refused before
  // memory is allocated for it. At the cap of 4096 x 4096 the RGBA data takes 67,108,864 bytes.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels))
    return fail(std::string("a damaged picture (") + stbi_failure_reason() + ")");
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
    return fail("a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, larger than " + std::to_string(kMaxPictureSide) + " on a side");
  // The final 4 asks stb for RGBA whatever the file stores, while channels receives the file's own
  // count. The copy below relies on 4 bytes a pixel: 2 x 3 pixels make 24 bytes.
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(data, length, &w, &h, &channels, 4));
  if (!pixels) return fail(std::string("a damaged picture (") + stbi_failure_reason() + ")");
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
