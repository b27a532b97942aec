#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/draw.h"
#include "ui/values/pixels.h"

namespace testing_support {

// Pixels in memory, as in a window's surface, and the painter's view onto them, rows packed
// with no gap. Neither copied nor moved: the view points into this buffer's own memory.
struct PixelBuffer {
  PixelBuffer(ui::PixelSize size, std::uint32_t pixel)
      : pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), pixel),
        view{pixels.data(), size.width, size.height, size.width} {}
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  std::uint32_t at(int x, int y) const { return view.row(y)[x]; }
  void fill(std::uint32_t pixel) { std::fill(pixels.begin(), pixels.end(), pixel); }
  ui::PixelSize size() const { return {view.width, view.height}; }

  std::vector<std::uint32_t> pixels;
  const raster::PixelView view;
};

}  // namespace testing_support
