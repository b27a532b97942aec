#include "raster/sprite.h"

namespace raster {
namespace {

enum class Cover { None, Part, Full };

Cover coverOf(std::uint32_t pixel) {
  const std::uint32_t alpha = pixel >> 24;
  return alpha == 0 ? Cover::None : alpha == 0xFF ? Cover::Full : Cover::Part;
}

}  // namespace

Sprite::Sprite(Bitmap bitmap) : bitmap_(std::move(bitmap)) {
  rowStarts_.reserve(static_cast<std::size_t>(bitmap_.height()) + 1);
  for (int y = 0; y < bitmap_.height(); ++y) {
    rowStarts_.push_back(runs_.size());
    const std::uint32_t* row = bitmap_.row(y);
    for (int x = 0; x < bitmap_.width();) {
      const Cover cover = coverOf(row[x]);
      int end = x + 1;
      while (end < bitmap_.width() && coverOf(row[end]) == cover) ++end;
      if (cover != Cover::None) runs_.push_back({x, end - x, cover == Cover::Full});
      x = end;
    }
  }
  rowStarts_.push_back(runs_.size());
}

std::span<const Sprite::Run> Sprite::runs(int y) const {
  const auto row = static_cast<std::size_t>(y);
  return std::span<const Run>(runs_).subspan(rowStarts_[row],
                                             rowStarts_[row + 1] - rowStarts_[row]);
}

}  // namespace raster
