#pragma once

#include <utility>
#include <vector>

namespace probe {

// Which pixels of a window have been drawn since some moment, from the rectangles of the
// drawings the server reports: whether a window shows nothing but what its program drew.
class WindowCoverage {
 public:
  // Nothing of a window of this size drawn yet.
  void reset(int width, int height);
  // A drawn rectangle, in window coordinates; what lies outside the window is ignored.
  void add(int x, int y, int width, int height);
  // Every pixel of the window drawn.
  bool complete() const { return height_ > 0 && fullRows_ == height_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int fullRows_ = 0;
  // Per row, the drawn runs [begin, end), sorted and apart.
  std::vector<std::vector<std::pair<int, int>>> rows_;
};

}  // namespace probe
