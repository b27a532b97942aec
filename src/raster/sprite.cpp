#include "raster/sprite.h"

#include <algorithm>

namespace raster {
namespace {

bool opaque(std::uint32_t pixel) {
  return pixel >= 0xFF000000u;
}

// The first pixel of row[from, end) that is not opaque, or `end`. Four at a time: a picture is
// mostly runs of opaque pixels or of clear ones, and a browser runs this in its quick first
// code (the first frame meets each picture once).
int skipOpaque(const std::uint32_t* row, int from, int end) {
  int x = from;
  for (; x + 4 <= end; x += 4) {
    if (!opaque(row[x] & row[x + 1] & row[x + 2] & row[x + 3])) break;
  }
  while (x < end && opaque(row[x])) ++x;
  return x;
}

// Appends the visible runs of row[span] and their pixels to `store`.
void addRuns(SpriteStore& store, const std::uint32_t* row, Span span) {
  for (int x = span.begin; x < span.end;) {
    x = skipZeros(row, x, span.end);
    const int start = x;
    x = skipOpaque(row, x, span.end);
    const int partStart = x;
    while (x < span.end && row[x] != 0 && !opaque(row[x])) ++x;
    const auto add = [&](int begin, int end, bool full) {
      if (end == begin) return;
      store.runs.push_back({begin, end - begin, full, store.pixels.size()});
      store.pixels.insert(store.pixels.end(), row + begin, row + end);
    };
    add(start, partStart, true);
    add(partStart, x, false);
  }
}

// The first pixel of row[from, end) whose alpha is not 0, or `end`.
int skipClear(const std::uint32_t* row, int from, int end) {
  constexpr std::uint32_t kAlpha = 0xFF000000u;
  int x = from;
  for (; x + 4 <= end; x += 4) {
    if (((row[x] | row[x + 1] | row[x + 2] | row[x + 3]) & kAlpha) != 0) break;
  }
  while (x < end && (row[x] & kAlpha) == 0) ++x;
  return x;
}

}  // namespace

Sprite::Builder::Builder(ui::PixelSize size, Sprite recycled, std::size_t expectedPixels,
                         std::size_t expectedRuns)
    : size_(size) {
  if (recycled.store_ && !recycled.shared()) {
    store_ = std::move(recycled.store_);
    store_->runs.clear();
    store_->rowStarts.clear();
    store_->pixels.clear();
  } else {
    store_ = std::make_shared<SpriteStore>();
  }
  store_->rowStarts.reserve(static_cast<std::size_t>(std::max(size.height, 0)) + 1);
  store_->pixels.reserve(expectedPixels);
  store_->runs.reserve(expectedRuns);
}

// Not inlined into its callers' loops: see draw.cpp's rows.
[[gnu::noinline]] void Sprite::Builder::addRow(const std::uint32_t* row,
                                               std::span<const Span> visible) {
  store_->rowStarts.push_back(store_->runs.size());
  for (const Span& span : visible) addRuns(*store_, row, span);
}

// Not inlined either, for the same reason.
[[gnu::noinline]] void Sprite::Builder::addStraightRow(const std::uint32_t* row, int width) {
  SpriteStore& store = *store_;
  store.rowStarts.push_back(store.runs.size());
  for (int x = 0; x < width;) {
    x = skipClear(row, x, width);
    const int start = x;
    x = skipOpaque(row, x, width);
    if (x > start) {
      store.runs.push_back({start, x - start, true, store.pixels.size()});
      store.pixels.insert(store.pixels.end(), row + start, row + x);
    }
    const int partStart = x;
    for (; x < width && (row[x] >> 24) != 0 && !opaque(row[x]); ++x) {
      store.pixels.push_back(premultiply(row[x]));
    }
    if (x > partStart) {
      store.runs.push_back({partStart, x - partStart, false,
                            store.pixels.size() - static_cast<std::size_t>(x - partStart)});
    }
  }
}

Sprite Sprite::Builder::finish() && {
  store_->rowStarts.push_back(store_->runs.size());
  Sprite sprite;
  sprite.size_ = size_;
  sprite.store_ = std::move(store_);
  return sprite;
}

Sprite::Sprite(const Bitmap& bitmap)
    : Sprite(
          fromRows(bitmap.size(), [&](int y) -> const std::uint32_t* { return bitmap.row(y); })) {}

Sprite Sprite::room(std::size_t pixels, std::size_t runs) {
  Sprite sprite;
  sprite.store_ = std::make_shared<SpriteStore>();
  sprite.store_->pixels.resize(pixels);
  sprite.store_->runs.resize(runs);
  sprite.store_->pixels.clear();
  sprite.store_->runs.clear();
  return sprite;
}

std::span<const Sprite::Run> Sprite::runs(int y) const {
  const auto row = static_cast<std::size_t>(y);
  return std::span<const Run>(store_->runs)
      .subspan(store_->rowStarts[row], store_->rowStarts[row + 1] - store_->rowStarts[row]);
}

std::uint32_t Sprite::pixelAt(int x, int y) const {
  if (empty() || x < 0 || y < 0 || x >= size_.width || y >= size_.height) return 0;
  for (const Run& run : runs(y)) {
    if (x >= run.start && x < run.start + run.length) return pixels(run)[x - run.start];
  }
  return 0;
}

std::size_t Sprite::storedPixels() const {
  return store_ ? store_->pixels.size() : 0;
}

std::size_t Sprite::storedRuns() const {
  return store_ ? store_->runs.size() : 0;
}

void Sprite::visibleSpans(int y, std::vector<Span>& spans) const {
  const std::size_t first = spans.size();
  for (const Run& run : runs(y)) {
    if (spans.size() > first && spans.back().end == run.start) {
      spans.back().end = run.start + run.length;
    } else {
      spans.push_back({run.start, run.start + run.length});
    }
  }
}

}  // namespace raster
