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

// A rectangular ring whose outer edge is `box`, `width` pixels thick inwards.
struct DisplayRing {
  PixelRect box;
  int width = 1;
  Color color = 0;
  friend bool operator==(const DisplayRing&, const DisplayRing&) = default;
};

// Everything a frame shows, in device pixels: the page's background, then pictures bottom to
// top, then rings over them (the focus ring). Two frames that show the same list look the
// same, whatever moved by less than a pixel.
struct DisplayList {
  PixelRect page;
  Color background = 0;
  std::vector<DisplayItem> items;
  std::vector<DisplayRing> rings;
  friend bool operator==(const DisplayList&, const DisplayList&) = default;
};

// The areas where `after` may look different from `before`, clipped to the page, with
// overlapping areas merged: the old and new box of each picture that moved, changed size or
// changed picture, and of each ring that changed, came or went; the whole page when the page
// or its background changed or pictures came or went. Empty when the two look the same.
std::vector<PixelRect> damageBetween(const DisplayList& before, const DisplayList& after);

// Joins areas that overlap or touch into their bounding box until none do, so a picture that
// moved a pixel is painted and presented as one area, not two.
std::vector<PixelRect> joined(std::vector<PixelRect> areas);

// Paints `list` inside `area` only: the background, then every picture and ring that reaches
// into it.
void paintArea(const DisplayList& list, PixelRect area, Canvas& canvas);

}  // namespace ui
