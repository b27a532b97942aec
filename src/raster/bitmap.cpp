#include "raster/bitmap.h"

#include <cstdlib>
#include <new>

#include "ui/values/fail.h"

namespace raster {

std::uint32_t toPixel(std::uint32_t argb, ChannelOrder order) {
  const std::uint32_t alpha = argb >> 24;
  const auto scaled = [&](int shift) { return premultipliedChannel(argb >> shift & 0xFF, alpha); };
  const std::uint32_t red = scaled(16);
  const std::uint32_t green = scaled(8);
  const std::uint32_t blue = scaled(0);
  return order == ChannelOrder::Argb ? alpha << 24 | red << 16 | green << 8 | blue
                                     : alpha << 24 | blue << 16 | green << 8 | red;
}

Bitmap::Bitmap(ui::PixelSize size) : size_(size), stride_(size.width) {
  if (empty()) return;
  auto* pixels = static_cast<std::uint32_t*>(
      std::calloc(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 4));
  if (!pixels) ui::failWith([] { return std::bad_alloc(); });
  pixels_ = std::shared_ptr<std::uint32_t>(pixels, [](std::uint32_t* p) { std::free(p); });
}

// The shared pointer points at `pixels` but counts references to `owner`, whose own deleter runs
// after the last copy.
Bitmap::Bitmap(ui::PixelSize size, int stride, std::uint32_t* pixels,
               std::shared_ptr<const void> owner)
    : size_(size), stride_(stride), pixels_(std::move(owner), pixels) {}

}  // namespace raster
