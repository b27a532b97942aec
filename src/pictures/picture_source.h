#pragma once

#include <string>

#include "raster/sprite.h"

namespace pictures {

struct DecodedPicture {
  raster::Sprite sprite;  // premultiplied, in the order asked for; empty when refused or pending
  std::string error;      // when refused, why: one line
  bool pending = false;   // not to be had yet: ask again when the host says pictures arrived
};

// Where a picture's pixels come from: files read and decoded on the spot on the desktop; in the
// browser, files fetched and decoded by the browser, which takes its time.
class PictureSource {
 public:
  // The file `path` (relative to the asset folder) decoded into premultiplied pixels in `order`.
  virtual DecodedPicture decode(const std::string& path, raster::ChannelOrder order) = 0;

 protected:
  ~PictureSource() = default;
};

}  // namespace pictures
