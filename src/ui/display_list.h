#pragma once

#include <vector>

#include "ui/canvas.h"

namespace ui {

// One picture as a frame shows it.
struct DisplayItem {
  ImageId image = 0;
  PixelRect box;
  friend bool operator==(const DisplayItem&, const DisplayItem&) = default;
};

// Everything a frame shows, in device pixels: the page's background, then pictures bottom to
// top. Two frames that show the same list look the same, whatever moved by less than a pixel.
struct DisplayList {
  PixelRect page;
  Color background = 0;
  std::vector<DisplayItem> items;
  friend bool operator==(const DisplayList&, const DisplayList&) = default;
};

// The areas where `after` may look different from `before`, clipped to the page, with
// overlapping areas merged: the old and new box of each picture that moved, changed size or
// changed picture; the whole page when the page or its background changed or pictures came
// or went. Empty when the two look the same.
std::vector<PixelRect> damageBetween(const DisplayList& before, const DisplayList& after);

// Joins areas that overlap or touch into their bounding box until none do, so a picture that
// moved a pixel is painted and presented as one area, not two.
std::vector<PixelRect> joined(std::vector<PixelRect> areas);

// Paints `list` inside `area` only: the background, then every picture that reaches into it.
void paintArea(const DisplayList& list, PixelRect area, Canvas& canvas);

}  // namespace ui
