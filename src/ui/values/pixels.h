#pragma once

#include <algorithm>
#include <cmath>

#include "ui/values/geometry.h"

// Device pixels: whole numbers, as a screen has them. Logical geometry (geometry.h) keeps its
// fractions; only what is painted is snapped to these.

namespace ui {

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;

  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  PixelSize size() const { return {width, height}; }
};

inline PixelRect intersection(PixelRect a, PixelRect b) {
  const int left = std::max(a.left, b.left);
  const int top = std::max(a.top, b.top);
  const int right = std::min(a.right(), b.right());
  const int bottom = std::min(a.bottom(), b.bottom());
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

inline PixelRect boundingBox(PixelRect a, PixelRect b) {
  const int left = std::min(a.left, b.left);
  const int top = std::min(a.top, b.top);
  return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

// The device pixels that show a logical rectangle at `pixelRatio` device pixels per logical
// pixel. Position and size are rounded separately, so a box that moves keeps its pixel size
// (its picture need not be scaled again) and steps by whole pixels.
inline PixelRect toPixels(Rect area, double pixelRatio) {
  const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
  return {round(area.left * pixelRatio), round(area.top * pixelRatio),
          round(area.width * pixelRatio), round(area.height * pixelRatio)};
}

}  // namespace ui
