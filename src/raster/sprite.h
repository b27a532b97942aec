#pragma once

#include <span>
#include <vector>

#include "raster/bitmap.h"

namespace raster {

// A bitmap that knows, row by row, where it is opaque, partly transparent or fully
// transparent: drawing it skips what cannot be seen and copies what covers, and blends only
// the rest. Pictures drawn for illustrations are mostly the first two.
class Sprite {
 public:
  struct Run {
    int start = 0;
    int length = 0;
    bool opaque = false;  // else partly transparent: blended
  };

  Sprite() = default;
  explicit Sprite(Bitmap bitmap);

  const Bitmap& bitmap() const { return bitmap_; }
  ui::PixelSize size() const { return bitmap_.size(); }
  // The visible runs of row `y`, left to right.
  std::span<const Run> runs(int y) const;

 private:
  Bitmap bitmap_;
  std::vector<Run> runs_;
  std::vector<std::size_t> rowStarts_;  // one more than the rows: where each row's runs begin
};

}  // namespace raster
