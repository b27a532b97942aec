/*
 * Chooses how a window's pixels are reached and shows a whole frame again through present().
 */
#include "host/window_pixels.h"

#include "host/sdl_surface_pixels.h"
#if PULLEY_X11_SHARED_PIXELS
#include "host/x11_shared_pixels.h"
#endif

namespace host {

void WindowPixels::presentAll() {
  if (!size_) return;
  const ui::PixelRect all{0, 0, size_->width, size_->height};
  present(std::span(&all, 1));
}

std::unique_ptr<WindowPixels> windowPixelsOf(SDL_Window& window) {
#if PULLEY_X11_SHARED_PIXELS
  // Tried first; a null result falls through to SDL's own surface.
  if (auto shared = openX11SharedPixels(window)) return shared;
#endif
  return std::make_unique<SdlSurfacePixels>(window);
}

}  // namespace host
