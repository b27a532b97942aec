// PNG decoding with SDL_image, where SDL_image ships with the program (Windows, the browser);
// built on Linux too, where the tests hold it to the same cases as libpng.
// Implements: decodePngWithSdlImage, a whole decode to an SDL surface, then converted in place
// to premultiplied pixels (surface_bitmap.h).
// Does not: check sizes or chunks (picture_file.cpp has done that before it is called).

#include <SDL_image.h>

#include "pictures/png_decoder.h"
#include "pictures/surface_bitmap.h"

namespace pictures {

raster::Sprite decodePngWithSdlImage(std::span<const unsigned char> png, raster::ChannelOrder order,
                                     std::string& error) {
  const sdl::RWopsPtr stream(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())));
  if (!stream) {
    error = SDL_GetError();
    return {};
  }
  sdl::SurfacePtr surface(IMG_LoadPNG_RW(stream.get()));
  if (!surface) {
    error = std::string("cannot decode: ") + IMG_GetError();
    return {};
  }
  const raster::Bitmap bitmap = toBitmap(std::move(surface), order);
  if (bitmap.empty()) {
    error = "cannot convert its pixels";
    return {};
  }
  return raster::Sprite(bitmap);
}

}  // namespace pictures
