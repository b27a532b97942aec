#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "raster/bitmap.h"

namespace raster {

// The first pixel of row[from, end) that is not all zeros, or `end`. Quick over the empty space
// that drawings are mostly made of.
inline int skipZeros(const std::uint32_t* row, int from, int end) {
  int x = from;
  for (; x + 4 <= end; x += 4) {
    if ((row[x] | row[x + 1] | row[x + 2] | row[x + 3]) != 0) break;
  }
  while (x < end && row[x] == 0) ++x;
  return x;
}

// A stretch [begin, end) of pixels along a row.
struct Span {
  int begin = 0;
  int end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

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
  // The same, for a bitmap known to be fully transparent outside `visible` (sorted spans, a
  // list per row): only those are looked at.
  Sprite(Bitmap bitmap, const std::vector<std::vector<Span>>& visible);

  const Bitmap& bitmap() const { return bitmap_; }
  ui::PixelSize size() const { return bitmap_.size(); }
  // The visible runs of row `y`, left to right.
  std::span<const Run> runs(int y) const;
  // Where row `y` is not fully transparent: its runs, joined where they meet.
  void visibleSpans(int y, std::vector<Span>& spans) const;
  // Gives up the bitmap for Bitmap::reusing, all transparent (only the visible pixels are
  // touched); nothing when another bitmap shares its pixels, which must be left as they are.
  Bitmap clear() &&;

 private:
  void addRuns(const std::uint32_t* row, Span span);

  Bitmap bitmap_;
  std::vector<Run> runs_;
  std::vector<std::size_t> rowStarts_;  // one more than the rows: where each row's runs begin
};

}  // namespace raster
