#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/picture_source.h"
#include "raster/sprite.h"

namespace host {

// The pictures as the page fetches and decodes them (web/loader.js.in): the browser's own
// decoder turns each PNG into pixels, so the program carries none. A picture not yet fetched
// is pending, and its fetch starts; the page calls pulleyPicturesArrived() once the first it
// fetched have settled, decoded or failed, and then as each other one settles.
//
// The page hands each picture over as it reads it out, and the picture's sprite is made of its
// rows as they come: begin() numbers the picture, band() is memory for its next part, which
// the page writes, and take() takes that part from there.
class BrowserPictures final : public pictures::PictureSource {
 public:
  // Tells the page that the program has started; returns whether the first pictures it
  // fetched (one variant of each, for the device's pixel ratio) are in. If not, the page calls
  // pulleyPicturesArrived() once they are.
  static bool start();
  pictures::DecodedPicture decode(const std::string& path, raster::ChannelOrder order) override;

  // A picture of that size begins to arrive as straight R, G, B, A rows, each after its PNG
  // filter byte if `filtered`: its number, or 0 for a picture over the desktop's limits, which
  // is refused.
  int begin(int width, int height, bool filtered);
  // Memory for the next `bytes` of picture `number`'s rows, used again for each part.
  std::uint8_t* band(int number, int bytes);
  // The band holds picture `number`'s next `bytes`, which may end anywhere in a row.
  void take(int number, int bytes);

 private:
  struct Arriving {
    int number = 0;
    raster::Sprite::Builder sprite;
    int width = 0;
    int height = 0;
    bool filtered = false;
    // Bytes, kept in words (as the pixels are) for the smaller code of one kind of vector.
    std::vector<std::uint32_t> band;
    // The row being gathered and, where the rows are filtered, the one above it that its
    // filter reads; the row's pixels, aligned for the sprite.
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> pixels;
    std::size_t gathered = 0;  // bytes of the row being gathered
    int rowsTaken = 0;
    bool damaged = false;
    raster::Sprite finished;
  };
  Arriving* arriving(int number);

  // A few at a time: those the page is reading out, and those the program has not yet asked
  // for. Each apart, so that this list stays a list of pointers.
  std::vector<std::unique_ptr<Arriving>> arriving_;
  int numbered_ = 0;
};

}  // namespace host
