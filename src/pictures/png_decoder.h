#pragma once

#include <span>
#include <string>

#include "raster/sprite.h"

// Turns a PNG that picture_file.cpp has checked (signature, sizes, every chunk whole with its
// checksum right) into premultiplied pixels in `order`, kept as a sprite; empty, with a
// one-line reason in `error`, when the decoder refuses it. Two decoders keep this contract.

namespace pictures {

// libpng, row by row: no full-size copy of the picture is ever made, and libpng loads no other
// image libraries. Where libpng is a system library (desktop Linux).
raster::Sprite decodePngWithLibpng(std::span<const unsigned char> png, raster::ChannelOrder order,
                                   std::string& error);

// SDL_image, whole: where SDL_image comes with the program (Windows, the browser).
raster::Sprite decodePngWithSdlImage(std::span<const unsigned char> png, raster::ChannelOrder order,
                                     std::string& error);

// The one of the two this build uses.
raster::Sprite decodePng(std::span<const unsigned char> png, raster::ChannelOrder order,
                         std::string& error);

}  // namespace pictures
