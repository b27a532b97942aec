#include "pictures/surface_bitmap.h"

#include <memory>
#include <optional>

#include "raster/sprite.h"

namespace pictures {
namespace {

// Where a 32-bit surface format keeps each channel, as shifts.
struct Layout {
  int red;
  int green;
  int blue;
  int alpha;
};

std::optional<Layout> layoutOf(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_ARGB8888:
      return Layout{16, 8, 0, 24};
    case SDL_PIXELFORMAT_ABGR8888:
      return Layout{0, 8, 16, 24};
    case SDL_PIXELFORMAT_RGBA8888:
      return Layout{24, 16, 8, 0};
    case SDL_PIXELFORMAT_BGRA8888:
      return Layout{8, 16, 24, 0};
    default:
      return std::nullopt;
  }
}

}  // namespace

raster::Bitmap toBitmap(sdl::SurfacePtr surface, raster::ChannelOrder order) {
  if (!surface) return {};
  std::optional<Layout> layout = layoutOf(surface->format->format);
  if (!layout) {
    // Grey, palette and opaque pictures: SDL widens them to 32 bits first.
    surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!surface) return {};
    layout = layoutOf(surface->format->format);
  }
  const Layout in = *layout;
  const int redShift = order == raster::ChannelOrder::Argb ? 16 : 0;
  const int blueShift = 16 - redShift;
  const std::uint32_t alphaMask = 0xFFu << in.alpha;
  const int stride = surface->pitch / 4;
  auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
  const auto convert = [&](std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> in.alpha & 0xFF;
    const auto channel = [&](int shift) {
      const std::uint32_t value = pixel >> shift & 0xFF;
      return alpha == 0xFF ? value : raster::premultipliedChannel(value, alpha);
    };
    return alpha << 24 | channel(in.red) << redShift | channel(in.green) << 8 |
           channel(in.blue) << blueShift;
  };
  for (int y = 0; y < surface->h; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < surface->w; ++x) {
      x = raster::skipZeros(row, x, surface->w);
      if (x == surface->w) break;
      const std::uint32_t pixel = row[x];
      // Drawings are mostly empty space (usually stored as all zeros already) or fully opaque;
      // only their edges need the divisions.
      if ((pixel & alphaMask) == 0) {
        if (pixel != 0) row[x] = 0;
      } else {
        row[x] = convert(pixel);
      }
    }
  }
  const ui::PixelSize size{surface->w, surface->h};
  std::shared_ptr<SDL_Surface> owner(surface.release(), sdl::SurfaceDeleter{});
  return raster::Bitmap(size, stride, pixels, std::move(owner));
}

}  // namespace pictures
