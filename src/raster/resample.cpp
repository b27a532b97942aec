#include "raster/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace raster {
namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
// The horizontal pass keeps 8 fraction bits of each channel for the vertical one.
constexpr int kCarryBits = kWeightBits - 8;

// For each target pixel along one axis, the source pixels it takes and their weights, which
// add up to kWeightOne.
class Taps {
 public:
  Taps(int from, int to)
      : first_(static_cast<std::size_t>(to)), offset_(static_cast<std::size_t>(to) + 1) {
    const double scale = static_cast<double>(to) / from;
    const double reach = scale < 1 ? 1 / scale : 1;  // half the tent's width, in source pixels
    std::vector<double> raw;
    for (int i = 0; i < to; ++i) {
      const double centre = (i + 0.5) / scale - 0.5;
      const int low = static_cast<int>(std::ceil(centre - reach));
      const int high = static_cast<int>(std::floor(centre + reach));
      raw.clear();
      double total = 0;
      for (int s = low; s <= high; ++s) {
        const double weight = std::max(0.0, 1 - std::abs(s - centre) / reach);
        raw.push_back(weight);
        total += weight;
      }
      // Past an edge the edge pixel stands in for the missing ones.
      const int first = std::clamp(low, 0, from - 1);
      const int last = std::clamp(high, 0, from - 1);
      first_[static_cast<std::size_t>(i)] = first;
      offset_[static_cast<std::size_t>(i)] = weights_.size();
      weights_.resize(weights_.size() + static_cast<std::size_t>(last - first + 1), 0);
      int* mine = weights_.data() + offset_[static_cast<std::size_t>(i)];
      int given = 0;
      int heaviest = 0;
      for (std::size_t k = 0; k < raw.size(); ++k) {
        const int at = std::clamp(low + static_cast<int>(k), 0, from - 1) - first;
        const int weight = static_cast<int>(std::lround(raw[k] / total * kWeightOne));
        mine[at] += weight;
        given += weight;
        if (mine[at] > mine[heaviest]) heaviest = at;
      }
      mine[heaviest] += kWeightOne - given;  // rounding: the weights add up exactly
      widest_ = std::max(widest_, last - first + 1);
    }
    offset_.back() = weights_.size();
  }

  int first(int i) const { return first_[static_cast<std::size_t>(i)]; }
  int count(int i) const {
    const auto at = static_cast<std::size_t>(i);
    return static_cast<int>(offset_[at + 1] - offset_[at]);
  }
  const int* weights(int i) const { return weights_.data() + offset_[static_cast<std::size_t>(i)]; }
  int widest() const { return widest_; }

 private:
  std::vector<int> first_;
  std::vector<std::size_t> offset_;
  std::vector<int> weights_;
  int widest_ = 1;
};

// One source row scaled horizontally, four channels of 8.8 fixed point per pixel.
void scaleRow(const std::uint32_t* source, const Taps& taps, int width, std::uint16_t* out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t* from = source + taps.first(x);
    const int* weight = taps.weights(x);
    std::uint32_t sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < taps.count(x); ++k) {
      const std::uint32_t pixel = from[k];
      const auto w = static_cast<std::uint32_t>(weight[k]);
      sum[0] += (pixel & 0xFF) * w;
      sum[1] += (pixel >> 8 & 0xFF) * w;
      sum[2] += (pixel >> 16 & 0xFF) * w;
      sum[3] += (pixel >> 24) * w;
    }
    for (int c = 0; c < 4; ++c) {
      out[4 * x + c] =
          static_cast<std::uint16_t>((sum[c] + (1u << (kCarryBits - 1))) >> kCarryBits);
    }
  }
}

}  // namespace

Bitmap resample(const Bitmap& source, ui::PixelSize size) {
  if (size == source.size() || source.empty()) return source;
  if (size.width <= 0 || size.height <= 0) return Bitmap();
  const Taps across(source.width(), size.width);
  const Taps down(source.height(), size.height);

  // Horizontally scaled source rows, kept in a ring while target rows still need them: each
  // source row is scaled once, and only a few are held at a time.
  const int ringRows = down.widest();
  const std::size_t rowValues = static_cast<std::size_t>(size.width) * 4;
  std::vector<std::uint16_t> ring(rowValues * static_cast<std::size_t>(ringRows));
  std::vector<int> ringHolds(static_cast<std::size_t>(ringRows), -1);
  const auto scaledRow = [&](int sourceRow) {
    const auto slot = static_cast<std::size_t>(sourceRow % ringRows);
    std::uint16_t* row = ring.data() + slot * rowValues;
    if (ringHolds[slot] != sourceRow) {
      scaleRow(source.row(sourceRow), across, size.width, row);
      ringHolds[slot] = sourceRow;
    }
    return row;
  };

  Bitmap target(size);
  std::vector<std::uint32_t> sums(rowValues);
  for (int y = 0; y < size.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int* weight = down.weights(y);
    for (int k = 0; k < down.count(y); ++k) {
      const std::uint16_t* row = scaledRow(down.first(y) + k);
      const auto w = static_cast<std::uint32_t>(weight[k]);
      for (std::size_t i = 0; i < rowValues; ++i) sums[i] += row[i] * w;
    }
    std::uint32_t* out = target.row(y);
    constexpr int kShift = kWeightBits + 8;
    for (int x = 0; x < size.width; ++x) {
      const std::uint32_t* sum = sums.data() + 4 * static_cast<std::size_t>(x);
      const auto channel = [&](int c) {
        return std::min<std::uint32_t>(255, (sum[c] + (1u << (kShift - 1))) >> kShift);
      };
      const std::uint32_t alpha = channel(3);
      // Rounding must not leave a colour brighter than its coverage allows.
      out[x] = alpha << 24 | std::min(channel(2), alpha) << 16 | std::min(channel(1), alpha) << 8 |
               std::min(channel(0), alpha);
    }
  }
  return target;
}

}  // namespace raster
