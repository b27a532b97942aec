#include "raster/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace raster {
namespace {

// Weights are in 1/256ths, so each channel times a weight fits 16 bits and the four channels
// of a pixel are worked on together in one 64-bit word, 16 bits each.
constexpr int kWeightOne = 256;

std::uint64_t unpack(std::uint32_t pixel) {
  return (pixel & 0x00FF00FFu) | (std::uint64_t{pixel & 0xFF00FF00u} << 24);
}

// The sum of weighted pixels back to one pixel, each channel rounded. Premultiplied pixels stay
// valid: every colour is at most its alpha in every term, so in the sum and after rounding too.
std::uint32_t pack(std::uint64_t sum) {
  const std::uint64_t rounded = ((sum + 0x0080008000800080u) >> 8) & 0x00FF00FF00FF00FFu;
  return static_cast<std::uint32_t>((rounded & 0x00FF00FFu) | ((rounded >> 24) & 0xFF00FF00u));
}

// For each target pixel along one axis, the source pixels it takes and their weights, which
// add up to kWeightOne; and for each source pixel, the first and last target pixel taking it.
class AxisWeights {
 public:
  AxisWeights(int from, int to)
      : first_(static_cast<std::size_t>(to)),
        offset_(static_cast<std::size_t>(to) + 1),
        firstUser_(static_cast<std::size_t>(from), to),
        lastUser_(static_cast<std::size_t>(from), -1) {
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
      const auto at = static_cast<std::size_t>(i);
      first_[at] = first;
      offset_[at] = weights_.size();
      weights_.resize(weights_.size() + static_cast<std::size_t>(last - first + 1), 0);
      std::uint32_t* mine = weights_.data() + offset_[at];
      int given = 0;
      int heaviest = 0;
      for (std::size_t k = 0; k < raw.size(); ++k) {
        const int tap = std::clamp(low + static_cast<int>(k), 0, from - 1) - first;
        const auto weight = static_cast<std::uint32_t>(std::lround(raw[k] / total * kWeightOne));
        mine[tap] += weight;
        given += static_cast<int>(weight);
        if (mine[tap] > mine[heaviest]) heaviest = tap;
      }
      mine[heaviest] += static_cast<std::uint32_t>(kWeightOne - given);  // they add up exactly
      for (int s = first; s <= last; ++s) {
        firstUser_[static_cast<std::size_t>(s)] =
            std::min(firstUser_[static_cast<std::size_t>(s)], i);
        lastUser_[static_cast<std::size_t>(s)] =
            std::max(lastUser_[static_cast<std::size_t>(s)], i);
      }
      widest_ = std::max(widest_, last - first + 1);
    }
    offset_.back() = weights_.size();
  }

  int first(int i) const { return first_[static_cast<std::size_t>(i)]; }
  int count(int i) const {
    const auto at = static_cast<std::size_t>(i);
    return static_cast<int>(offset_[at + 1] - offset_[at]);
  }
  const std::uint32_t* weights(int i) const {
    return weights_.data() + offset_[static_cast<std::size_t>(i)];
  }
  int widest() const { return widest_; }
  // The target pixels that take any of source pixels [begin, end).
  Span users(Span source) const {
    return {firstUser_[static_cast<std::size_t>(source.begin)],
            lastUser_[static_cast<std::size_t>(source.end - 1)] + 1};
  }

 private:
  std::vector<int> first_;
  std::vector<std::size_t> offset_;
  std::vector<std::uint32_t> weights_;
  std::vector<int> firstUser_;
  std::vector<int> lastUser_;
  int widest_ = 1;
};

// Adds [begin, end) to spans sorted by begin, joining it with the last one where they meet.
void addSpan(std::vector<Span>& spans, Span span) {
  if (span.begin >= span.end) return;
  if (!spans.empty() && span.begin <= spans.back().end) {
    spans.back().end = std::max(spans.back().end, span.end);
  } else {
    spans.push_back(span);
  }
}

// One row scaled along its length, computed only where it can be other than transparent
// (the rest of `out` must be zero).
void scaleAcross(const std::uint32_t* source, const std::vector<Span>& sourceSpans,
                 const AxisWeights& axis, std::vector<Span>& outSpans, std::uint32_t* out) {
  outSpans.clear();
  for (const Span& span : sourceSpans) addSpan(outSpans, axis.users(span));
  for (const Span& span : outSpans) {
    for (int x = span.begin; x < span.end; ++x) {
      const std::uint32_t* from = source + axis.first(x);
      const std::uint32_t* weight = axis.weights(x);
      std::uint64_t sum = 0;
      for (int k = 0; k < axis.count(x); ++k) sum += unpack(from[k]) * weight[k];
      out[x] = pack(sum);
    }
  }
}

}  // namespace

Sprite resample(const Sprite& source, ui::PixelSize size, Sprite previous) {
  const ui::PixelSize from = source.size();
  if (size == from || source.empty()) return source;
  if (size.width <= 0 || size.height <= 0) return Sprite();
  // Scaled in height only (a picture whose box differs from it by a row or two, say), the rows
  // blended down are the result: scaling them across would only multiply each pixel by one.
  const bool sameWidth = size.width == from.width;
  const AxisWeights across(from.width, sameWidth ? 1 : size.width);
  const AxisWeights down(from.height, size.height);

  // Where each source row is not fully transparent: nothing is computed elsewhere, and
  // drawings are mostly empty space.
  std::vector<Span> visible;
  std::vector<std::size_t> visibleStarts;  // where each source row's spans begin, and end
  visibleStarts.reserve(static_cast<std::size_t>(from.height) + 1);
  for (int y = 0; y < from.height; ++y) {
    visibleStarts.push_back(visible.size());
    source.visibleSpans(y, visible);
  }
  visibleStarts.push_back(visible.size());

  // Each target row: first the source rows it takes, blended down into one row a byte at a
  // time (a loop the compiler turns into vector instructions), then that row scaled across.
  std::vector<std::uint16_t> sums(static_cast<std::size_t>(from.width) * 4);
  std::vector<std::uint32_t> blended(static_cast<std::size_t>(from.width), 0);
  std::vector<std::uint32_t> scaled(sameWidth ? 0 : static_cast<std::size_t>(size.width), 0);
  std::vector<Span> spans;
  std::vector<Span> joined;
  std::vector<Span> scaledSpans;
  // About as many visible pixels as the source has, times the area's scale, and a little more
  // where the filter spreads edges.
  const double scale = static_cast<double>(size.width) * size.height / from.width / from.height;
  const auto expectedPixels = static_cast<std::size_t>(
      static_cast<double>(source.storedPixels()) * scale * 1.1 + 4.0 * size.height);
  const auto expectedRuns = static_cast<std::size_t>(static_cast<double>(source.storedRuns()) *
                                                     size.height / from.height * 1.2);
  Sprite::Builder target(size, std::move(previous), expectedPixels, expectedRuns);
  for (int y = 0; y < size.height; ++y) {
    spans.clear();
    for (int k = 0; k < down.count(y); ++k) {
      const auto row = static_cast<std::size_t>(down.first(y) + k);
      spans.insert(spans.end(), visible.begin() + static_cast<std::ptrdiff_t>(visibleStarts[row]),
                   visible.begin() + static_cast<std::ptrdiff_t>(visibleStarts[row + 1]));
    }
    std::sort(spans.begin(), spans.end(), [](Span a, Span b) { return a.begin < b.begin; });
    joined.clear();
    for (const Span& span : spans) addSpan(joined, span);

    std::uint16_t* sum = sums.data();
    for (const Span& span : joined) {
      // 0x80 rounds the >> 8 below.
      std::fill(sum + 4 * span.begin, sum + 4 * span.end, std::uint16_t{0x80});
    }
    const std::uint32_t* weight = down.weights(y);
    for (int k = 0; k < down.count(y); ++k) {
      const auto w = static_cast<std::uint16_t>(weight[k]);
      for (const Sprite::Run& run : source.runs(down.first(y) + k)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.pixels(run));
        std::uint16_t* into = sum + 4 * run.start;
        const int count = 4 * run.length;
        for (int i = 0; i < count; ++i)
          into[i] = static_cast<std::uint16_t>(into[i] + bytes[i] * w);
      }
    }
    auto* out = reinterpret_cast<std::uint8_t*>(blended.data());
    for (const Span& span : joined) {
      for (int i = 4 * span.begin; i < 4 * span.end; ++i) {
        out[i] = static_cast<std::uint8_t>(sum[i] >> 8);
      }
    }

    if (sameWidth) {
      target.addRow(blended.data(), joined);
    } else {
      scaleAcross(blended.data(), joined, across, scaledSpans, scaled.data());
      target.addRow(scaled.data(), scaledSpans);
      for (const Span& span : scaledSpans) {
        std::fill(scaled.begin() + span.begin, scaled.begin() + span.end, 0u);
      }
    }
    for (const Span& span : joined) {
      std::fill(blended.begin() + span.begin, blended.begin() + span.end, 0u);
    }
  }
  return std::move(target).finish();
}

}  // namespace raster
