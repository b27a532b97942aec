#pragma once

#include "pictures/picture_source.h"

namespace host {

// The pictures as the page fetches and decodes them (web/loader.js.in): the browser's own
// decoder turns each PNG into pixels, so the program carries none. A picture not yet fetched
// is pending, and its fetch starts; the page calls pulleyPicturesArrived() as each one
// settles, decoded or failed.
class BrowserPictures final : public pictures::PictureSource {
 public:
  pictures::DecodedPicture decode(const std::string& path, raster::ChannelOrder order) override;
};

}  // namespace host
