#pragma once

#include <cstdint>
#include <memory>

#include "ui/values/pixels.h"

namespace raster {

// The order of the three colour bytes under the alpha byte of a 32-bit pixel, as the surface
// being painted has it: 0xAARRGGBB (desktop window surfaces) or 0xAABBGGRR (a browser canvas,
// whose bytes are R, G, B, A in memory).
enum class ChannelOrder { Argb, Abgr };

// A straight (not premultiplied) 0xAARRGGBB colour as a premultiplied pixel in `order`.
std::uint32_t toPixel(std::uint32_t argb, ChannelOrder order);

// A straight colour byte scaled by its pixel's alpha byte, rounded to the nearest: how every
// premultiplied pixel is rounded. Written in arithmetic that JavaScript reads the same, since
// the page's loader premultiplies with this very expression (web/CMakeLists.txt copies it).
constexpr std::uint32_t premultipliedChannel(std::uint32_t channel, std::uint32_t alpha) {
  return (channel * alpha + 127) / 255;
}

// A straight pixel, alpha in the top byte, with its three colour bytes scaled by its alpha
// (whatever their order).
inline std::uint32_t premultiply(std::uint32_t pixel) {
  const std::uint32_t alpha = pixel >> 24;
  if (alpha == 0xFF) return pixel;
  if (alpha == 0) return 0;
  const auto scaled = [&](int shift) { return premultipliedChannel(pixel >> shift & 0xFF, alpha); };
  return alpha << 24 | scaled(16) << 16 | scaled(8) << 8 | scaled(0);
}

// Premultiplied 32-bit pixels with alpha in the top byte and the colour bytes in the order of
// the surface they are drawn on. Copies share their pixels.
class Bitmap {
 public:
  Bitmap() = default;
  // Transparent pixels of its own.
  explicit Bitmap(ui::PixelSize size);
  // Pixels that `owner` keeps alive: `stride` pixels from one row to the next.
  Bitmap(ui::PixelSize size, int stride, std::uint32_t* pixels, std::shared_ptr<const void> owner);

  int width() const { return size_.width; }
  int height() const { return size_.height; }
  ui::PixelSize size() const { return size_; }
  bool empty() const { return size_.width <= 0 || size_.height <= 0; }
  std::uint32_t* row(int y) const {
    return pixels_.get() + static_cast<std::ptrdiff_t>(y) * stride_;
  }

 private:
  ui::PixelSize size_;
  int stride_ = 0;
  std::shared_ptr<std::uint32_t> pixels_;
};

}  // namespace raster
