#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "pictures/picture_source.h"
#include "raster/sprite.h"

namespace pictures {

// The largest picture accepted, checked from the PNG header before anything is decoded, so a
// file that declares absurd dimensions costs no memory. 8192 px a side is the largest texture
// that common graphics drivers take: a larger picture could not be drawn anyway. 64 MiB decoded
// (16 megapixels at 4 bytes each) keeps one picture's load (its file, its pixels and a scaled
// copy) within a few hundred MiB; the pictures we ship take a few MiB at most when decoded.
inline constexpr std::uint32_t kMaxPictureSide = 8192;
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{64} << 20;

// Decodes the PNG file at `path`, given in UTF-8 on every platform: refuses anything but a
// readable regular file that holds a well-formed PNG (every chunk whole, every checksum right)
// within the limits above. A refusal ends with the whole folder the file was looked for in.
DecodedPicture readPictureFile(const std::string& path, raster::ChannelOrder order);

// The same checks and decode for a file's bytes already in memory.
DecodedPicture decodePicture(std::span<const unsigned char> bytes, raster::ChannelOrder order);

// The pictures of the asset folder `assetRoot` (ending in a separator), read from its files.
class PictureFiles final : public PictureSource {
 public:
  explicit PictureFiles(std::string assetRoot) : assetRoot_(std::move(assetRoot)) {}
  DecodedPicture decode(const std::string& path, raster::ChannelOrder order) override {
    return readPictureFile(assetRoot_ + path, order);
  }

 private:
  std::string assetRoot_;
};

}  // namespace pictures
