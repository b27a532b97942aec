#pragma once

// Plain geometry in logical pixels: x grows to the right, y grows downwards, and values keep
// their fractions (nothing here rounds).

namespace ui {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Insets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const Insets&, const Insets&) = default;
};

struct Rect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;

  // Half-open on the far edges, so two rectangles that touch never both claim a point.
  bool contains(Point p) const {
    return p.x >= left && p.x < left + width && p.y >= top && p.y < top + height;
  }
};

inline Point lerp(Point from, Point to, double progress) {
  return {from.x + (to.x - from.x) * progress, from.y + (to.y - from.y) * progress};
}

}  // namespace ui
