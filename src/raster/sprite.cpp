#include "raster/sprite.h"

#include <algorithm>

#include "raster/row_calls.h"

namespace raster {
namespace {

constexpr std::uint32_t kAlpha = 0xFF000000u;

bool opaque(std::uint32_t pixel) {
  return pixel >= kAlpha;
}

// How a row's pixels come: premultiplied (so a clear pixel is all zeros), or straight, as a
// decoder gives them (a clear pixel has alpha 0 whatever its colour; the others are
// premultiplied as they are stored).
enum class Alpha { Premultiplied, Straight };

// Appends the visible runs of row[span] and their premultiplied pixels to `store`: each
// stretch of opaque pixels one run, each stretch of partly covered ones another.
template <Alpha alpha>
void addRuns(SpriteStore& store, const std::uint32_t* row, Span span) {
  for (int x = span.begin; x < span.end;) {
    x = alpha == Alpha::Straight ? skipWhile<kAlpha, 0>(row, x, span.end)
                                 : skipZeros(row, x, span.end);
    const int start = x;
    x = skipWhile<kAlpha, kAlpha>(row, x, span.end);
    if (x > start) {
      store.runs.push_back({start, x - start, true, store.pixels.size()});
      store.pixels.insert(store.pixels.end(), row + start, row + x);
    }
    const int partStart = x;
    const std::size_t stored = store.pixels.size();
    if constexpr (alpha == Alpha::Straight) {
      // Premultiplied in the same pass that finds the run's end.
      for (; x < span.end && (row[x] & kAlpha) != 0 && !opaque(row[x]); ++x) {
        store.pixels.push_back(premultiply(row[x]));
      }
    } else {
      while (x < span.end && row[x] != 0 && !opaque(row[x])) ++x;
      store.pixels.insert(store.pixels.end(), row + partStart, row + x);
    }
    if (x > partStart) store.runs.push_back({partStart, x - partStart, false, stored});
  }
}

}  // namespace

Sprite::Builder::Builder(ui::PixelSize size, Sprite recycled, std::size_t expectedPixels,
                         std::size_t expectedRuns)
    : size_(size) {
  // A store that another sprite still shares must not be cleared, since that sprite would lose its
  // picture; a new one is made then.
  if (recycled.store_ && !recycled.shared()) {
    store_ = std::move(recycled.store_);
    store_->runs.clear();
    store_->rowStarts.clear();
    store_->pixels.clear();
  } else {
    store_ = std::make_shared<SpriteStore>();
  }
  // One more entry than there are rows, for the closing one that finish() adds.
  store_->rowStarts.reserve(static_cast<std::size_t>(std::max(size.height, 0)) + 1);
  store_->pixels.reserve(expectedPixels);
  store_->runs.reserve(expectedRuns);
}

PULLEY_ROW_CALL void Sprite::Builder::addRow(const std::uint32_t* row,
                                             std::span<const Span> visible) {
  store_->rowStarts.push_back(store_->runs.size());
  for (const Span& span : visible) addRuns<Alpha::Premultiplied>(*store_, row, span);
}

PULLEY_ROW_CALL void Sprite::Builder::addStraightRow(const std::uint32_t* row, int width) {
  store_->rowStarts.push_back(store_->runs.size());
  addRuns<Alpha::Straight>(*store_, row, {0, width});
}

Sprite Sprite::Builder::finish() && {
  // Lets the last row find its end in rowStarts[y + 1] like every other row.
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
  // Resizing writes every element, which touches the memory; clearing afterwards drops the
  // elements but keeps the capacity.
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
    // Spans that the caller already had in the vector are never extended, even where one ends at
    // this row's first run.
    if (spans.size() > first && spans.back().end == run.start) {
      spans.back().end = run.start + run.length;
    } else {
      spans.push_back({run.start, run.start + run.length});
    }
  }
}

}  // namespace raster
