/*
 * Keeps the drawn runs of each row and counts a row once, when its runs join into the full width,
 * so completeness is one comparison.
 */
#include "window_coverage.h"

#include <algorithm>

namespace probe {

void WindowCoverage::reset(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  fullRows_ = 0;
  rows_.assign(static_cast<std::size_t>(height_), {});
}

void WindowCoverage::add(int x, int y, int width, int height) {
  const int left = std::max(0, x);
  const int right = std::min(width_, x + width);
  if (left >= right) return;
  const std::pair<int, int> full{0, width_};
  for (int row = std::max(0, y); row < std::min(height_, y + height); ++row) {
    auto& runs = rows_[static_cast<std::size_t>(row)];
    // A full row is already in fullRows_; counting it again would break the equality complete()
    // tests.
    if (runs.size() == 1 && runs.front() == full) continue;
    runs.emplace_back(left, right);
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& run : runs) {
      // Touching runs must join too: [0, 4) and [4, 9) become [0, 9), or a row drawn in two halves
      // would never equal `full`.
      if (!merged.empty() && run.first <= merged.back().second) {
        merged.back().second = std::max(merged.back().second, run.second);
      } else {
        merged.push_back(run);
      }
    }
    runs = std::move(merged);
    if (runs.size() == 1 && runs.front() == full) ++fullRows_;
  }
}

}  // namespace probe
