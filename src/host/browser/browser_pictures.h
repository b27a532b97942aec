#pragma once

#include "pictures/picture_source.h"

namespace host {

// The pictures as the page fetches and decodes them (web/loader.js.in): the browser's own
// decoder turns each PNG into pixels, so the program carries none. A picture not yet fetched
// is pending, and its fetch starts; the page calls pulleyPicturesArrived() once the first it
// fetched have settled, decoded or failed, and then as each other one settles.
class BrowserPictures final : public pictures::PictureSource {
 public:
  // Tells the page that the program has started; returns whether the first pictures it
  // fetched (one variant of each, for the device's pixel ratio) are in. If not, the page calls
  // pulleyPicturesArrived() once they are.
  static bool start();
  pictures::DecodedPicture decode(const std::string& path, raster::ChannelOrder order) override;
};

}  // namespace host
