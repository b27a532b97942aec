/*
 * Passes its arguments unchanged to the one PNG decoder chosen at compile time by
 * PULLEY_PNG_WITH_LIBPNG.
 */
#include "pictures/png_decoder.h"

namespace pictures {

raster::Sprite decodePng(std::span<const unsigned char> png, raster::ChannelOrder order,
                         std::string& error) {
#if PULLEY_PNG_WITH_LIBPNG
  return decodePngWithLibpng(png, order, error);
#else
  return decodePngWithSdlImage(png, order, error);
#endif
}

}  // namespace pictures
