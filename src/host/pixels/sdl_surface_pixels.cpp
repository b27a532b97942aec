// Window pixels through SDL's window surface: the fallback for every desktop platform. SDL
// shows it with a GDI bitmap on Windows, shared memory on X11 (when ours cannot be had) and a
// GPU texture where it has no other way (Wayland).
// Implements: painting straight into the surface when its format has 32 bits in an order the
// painter knows, else into a shadow surface that SDL converts per painted area.
// Does not: keep its memory across resizes (SDL makes a new surface at every size change).

#include "host/pixels/sdl_surface_pixels.h"

#include <vector>

namespace host {
namespace {

std::optional<raster::ChannelOrder> orderOf(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_RGB888:
      return raster::ChannelOrder::Argb;
    case SDL_PIXELFORMAT_ABGR8888:
    case SDL_PIXELFORMAT_BGR888:
      return raster::ChannelOrder::Abgr;
    default:
      return std::nullopt;
  }
}

raster::PixelView viewOf(SDL_Surface& surface) {
  return {static_cast<std::uint32_t*>(surface.pixels), surface.w, surface.h, surface.pitch / 4};
}

}  // namespace

std::optional<WindowPixels::Frame> SdlSurfacePixels::acquire() {
  SDL_Surface* surface = SDL_GetWindowSurface(&window_);
  if (!surface || surface->w <= 0 || surface->h <= 0) return std::nullopt;
  const ui::PixelSize size{surface->w, surface->h};
  const bool changed = surface != surface_ || size != size_;
  fresh_ = fresh_ || changed;
  surface_ = surface;
  size_ = size;
  if (const auto order = orderOf(surface->format->format)) {
    shadow_.reset();
    return Frame{viewOf(*surface), *order, fresh_};
  }
  // Rare displays (16-bit colour, say): paint 32-bit pixels aside and let SDL convert them.
  if (changed || !shadow_) {
    shadow_.reset(
        SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!shadow_) return std::nullopt;
  }
  return Frame{viewOf(*shadow_), raster::ChannelOrder::Argb, fresh_};
}

void SdlSurfacePixels::present(std::span<const ui::PixelRect> areas) {
  if (!surface_ || areas.empty()) return;
  std::vector<SDL_Rect> rects;
  rects.reserve(areas.size());
  for (const ui::PixelRect& area : areas) {
    SDL_Rect rect{area.left, area.top, area.width, area.height};
    if (shadow_) SDL_BlitSurface(shadow_.get(), &rect, surface_, &rect);
    rects.push_back(rect);
  }
  SDL_UpdateWindowSurfaceRects(&window_, rects.data(), static_cast<int>(rects.size()));
  fresh_ = false;
}

}  // namespace host
