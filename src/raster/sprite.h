#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "raster/bitmap.h"

namespace raster {

// The first pixel of row[from, end) whose bits under `mask` are not `want`, or `end`. Four
// pixels at a time over the long stretches pictures are mostly made of (empty space, opaque
// colour): all four pass when their bitwise or does where `want` is 0, and when their bitwise
// and does where `want` is the whole mask; no other `want` can be tested four at a time.
template <std::uint32_t mask, std::uint32_t want>
int skipWhile(const std::uint32_t* row, int from, int end) {
  static_assert(want == 0 || want == mask, "only all-clear or all-set bits are tested in fours");
  const auto passes = [](std::uint32_t pixel) { return (pixel & mask) == want; };
  int x = from;
  for (; x + 4 <= end; x += 4) {
    const std::uint32_t four = want == 0 ? (row[x] | row[x + 1] | row[x + 2] | row[x + 3])
                                         : (row[x] & row[x + 1] & row[x + 2] & row[x + 3]);
    if (!passes(four)) break;
  }
  while (x < end && passes(row[x])) ++x;
  return x;
}

// The first pixel of row[from, end) that is not all zeros, or `end`.
inline int skipZeros(const std::uint32_t* row, int from, int end) {
  return skipWhile<0xFFFFFFFFu, 0>(row, from, end);
}

// A stretch [begin, end) of pixels along a row.
struct Span {
  int begin = 0;
  int end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// A picture kept as its visible pixels only, row by row in runs that are either opaque or
// partly transparent; what is fully transparent is not stored at all. Drawings are mostly
// empty space, so this takes a fraction of a bitmap's memory, and drawing it skips what cannot
// be seen, copies what covers and blends only the rest. Copies share their pixels.
class Sprite {
 public:
  struct Run {
    int start = 0;
    int length = 0;
    bool opaque = false;     // else partly transparent: blended
    std::size_t pixels = 0;  // where its pixels start in the sprite's store
  };

  Sprite() = default;
  // The visible pixels of `bitmap`.
  explicit Sprite(const Bitmap& bitmap);
  // The visible pixels of a picture of `size` read a row at a time: `readRow(y)` returns row
  // y's pixels, valid until the next call. No whole bitmap of the picture need ever exist.
  template <typename ReadRow>
  static Sprite fromRows(ui::PixelSize size, ReadRow readRow);
  // An empty sprite holding memory for that many pixels and runs, already written once, for a
  // Builder to reuse: memory the system hands out fresh costs a fault at each page's first
  // touch, which for a large picture costs more than scaling it.
  static Sprite room(std::size_t pixels, std::size_t runs);

  ui::PixelSize size() const { return size_; }
  bool empty() const { return !store_ || size_.width <= 0 || size_.height <= 0; }
  // Whether another sprite shares this one's pixels.
  bool shared() const { return store_.use_count() > 1; }

  // The visible runs of row `y`, left to right, and the pixels of one of them.
  std::span<const Run> runs(int y) const;
  const std::uint32_t* pixels(const Run& run) const;
  // One pixel; 0 (transparent) where nothing is stored.
  std::uint32_t pixelAt(int x, int y) const;
  // Where row `y` is not fully transparent: its runs, joined where they meet, added to `spans`.
  void visibleSpans(int y, std::vector<Span>& spans) const;
  // How many pixels and runs the sprite stores.
  std::size_t storedPixels() const;
  std::size_t storedRuns() const;

  // Makes sprites row by row from full rows of pixels, storing their visible runs; reuses the
  // memory of a sprite no longer needed when no other shares it. `expectedPixels` and
  // `expectedRuns`, when known, size the store once instead of letting it grow step by step
  // into fresh memory.
  class Builder {
   public:
    Builder(ui::PixelSize size, Sprite recycled, std::size_t expectedPixels = 0,
            std::size_t expectedRuns = 0);
    // The next row: `row` holds the row's pixels, fully transparent outside `visible` (sorted
    // spans).
    void addRow(const std::uint32_t* row, std::span<const Span> visible);
    // The next row from `width` straight pixels (colours not yet scaled by their alpha), as a
    // decoder gives them: each pixel premultiplied as its run is found, in one pass over the
    // row. A pixel whose alpha is 0 is left out whatever its colour.
    void addStraightRow(const std::uint32_t* row, int width);
    Sprite finish() &&;

   private:
    ui::PixelSize size_;
    std::shared_ptr<struct SpriteStore> store_;
  };

 private:
  ui::PixelSize size_;
  std::shared_ptr<struct SpriteStore> store_;
};

struct SpriteStore {
  std::vector<Sprite::Run> runs;
  std::vector<std::size_t> rowStarts;  // where each row's runs begin, and where the last ends
  std::vector<std::uint32_t> pixels;
};

template <typename ReadRow>
Sprite Sprite::fromRows(ui::PixelSize size, ReadRow readRow) {
  // Room for every pixel is only address space until written: no store grows in steps.
  const std::size_t area =
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  Builder builder(size, Sprite(), area, area / 2);
  const Span whole{0, size.width};
  for (int y = 0; y < size.height; ++y) builder.addRow(readRow(y), std::span(&whole, 1));
  return std::move(builder).finish();
}

inline const std::uint32_t* Sprite::pixels(const Run& run) const {
  return store_->pixels.data() + run.pixels;
}

}  // namespace raster
