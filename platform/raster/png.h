// PNG files of pixmaps, deflated with zlib (Debian's zlib1g; no image library is linked).
#pragma once

#include <string>

#include "platform/raster/pixmap.h"

namespace raster {

// The pixmap as the bytes of a PNG file (8-bit RGB when every pixel is opaque, else RGBA with
// straight alpha); empty when the pixmap is empty or the encoder fails.
std::string EncodePng(const Pixmap& pixmap);

}  // namespace raster
