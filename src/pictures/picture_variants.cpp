#include "pictures/picture_variants.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

int smallestCovering(double scale) {
  return std::clamp(static_cast<int>(std::ceil(scale - kVariantSlack)), 1, kLargestVariant);
}

}  // namespace

std::string variantPath(const std::string& asset, int scale) {
  if (scale == 1) return asset;
  const std::size_t dot = asset.rfind('.');
  const std::size_t slash = asset.find_last_of("/\\");
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  // One digit: the variants go up to kLargestVariant.
  static_assert(kLargestVariant < 10);
  const std::string suffix{'@', static_cast<char>('0' + scale), 'x'};
  return hasExtension ? asset.substr(0, dot) + suffix + asset.substr(dot) : asset + suffix;
}

int variantFor(ui::PixelSize box, ui::PixelSize oneX) {
  if (oneX.width <= 0 || oneX.height <= 0) return 1;
  const double scale = std::max(static_cast<double>(box.width) / oneX.width,
                                static_cast<double>(box.height) / oneX.height);
  return smallestCovering(scale);
}

int variantForRatio(double pixelRatio) {
  return smallestCovering(pixelRatio);
}

std::vector<int> variantsToTry(int wanted) {
  std::vector<int> order;
  for (int scale = wanted; scale <= kLargestVariant; ++scale) order.push_back(scale);
  for (int scale = wanted - 1; scale >= 1; --scale) order.push_back(scale);
  return order;
}

}  // namespace pictures
