#include "raster/sprite.h"

#include <algorithm>

namespace raster {
namespace {

bool opaque(std::uint32_t pixel) {
  return pixel >= 0xFF000000u;
}

}  // namespace

void Sprite::addRuns(const std::uint32_t* row, Span span) {
  // Premultiplied, a pixel that shows nothing is all zeros.
  for (int x = span.begin; x < span.end;) {
    x = skipZeros(row, x, span.end);
    const int start = x;
    while (x < span.end && opaque(row[x])) ++x;
    if (x > start) runs_.push_back({start, x - start, true});
    const int partStart = x;
    while (x < span.end && row[x] != 0 && !opaque(row[x])) ++x;
    if (x > partStart) runs_.push_back({partStart, x - partStart, false});
  }
}

Sprite::Sprite(Bitmap bitmap) : bitmap_(std::move(bitmap)) {
  rowStarts_.reserve(static_cast<std::size_t>(bitmap_.height()) + 1);
  for (int y = 0; y < bitmap_.height(); ++y) {
    rowStarts_.push_back(runs_.size());
    addRuns(bitmap_.row(y), {0, bitmap_.width()});
  }
  rowStarts_.push_back(runs_.size());
}

Sprite::Sprite(Bitmap bitmap, const std::vector<std::vector<Span>>& visible)
    : bitmap_(std::move(bitmap)) {
  rowStarts_.reserve(static_cast<std::size_t>(bitmap_.height()) + 1);
  for (int y = 0; y < bitmap_.height(); ++y) {
    rowStarts_.push_back(runs_.size());
    for (const Span& span : visible[static_cast<std::size_t>(y)]) addRuns(bitmap_.row(y), span);
  }
  rowStarts_.push_back(runs_.size());
}

Bitmap Sprite::clear() && {
  if (bitmap_.shared()) return {};
  for (int y = 0; y < bitmap_.height(); ++y) {
    for (const Run& run : runs(y)) {
      std::fill_n(bitmap_.row(y) + run.start, run.length, 0u);
    }
  }
  runs_.clear();
  rowStarts_.clear();
  return std::move(bitmap_);
}

void Sprite::visibleSpans(int y, std::vector<Span>& spans) const {
  spans.clear();
  for (const Run& run : runs(y)) {
    if (!spans.empty() && spans.back().end == run.start) {
      spans.back().end = run.start + run.length;
    } else {
      spans.push_back({run.start, run.start + run.length});
    }
  }
}

std::span<const Sprite::Run> Sprite::runs(int y) const {
  const auto row = static_cast<std::size_t>(y);
  return std::span<const Run>(runs_).subspan(rowStarts_[row],
                                             rowStarts_[row + 1] - rowStarts_[row]);
}

}  // namespace raster
