// PNG files of pixmaps (zlib sums them; no image library is linked).
#pragma once

#include <memory>
#include <string>

#include "platform/raster/pixmap.h"

namespace raster {

// The pixmap as the bytes of a PNG file (8-bit RGB when every pixel is opaque, else RGBA with
// straight alpha); empty when the pixmap is empty or the encoder fails.
std::string EncodePng(const Pixmap& pixmap);

// The PNG file of an opaque picture given band by band, rows from the top, so that a tall
// picture is never whole in memory: each band is packed while it is still in the caches.
class OpaquePng {
 public:
  OpaquePng(int width, int height);
  ~OpaquePng();
  OpaquePng(const OpaquePng&) = delete;
  OpaquePng& operator=(const OpaquePng&) = delete;
  // The next `rows` rows, the first ones of `band` (as wide as the picture); false when one of
  // their pixels is see-through, or more rows come than the picture has.
  bool Add(const Pixmap& band, int rows);
  // The file once every row has come; empty otherwise.
  std::string Finish();

 private:
  class Packer;
  int width_, height_, done_ = 0;
  bool failed_ = false;
  std::unique_ptr<Packer> packer_;
};

}  // namespace raster
