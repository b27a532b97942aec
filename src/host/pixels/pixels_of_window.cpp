// The way to a window's pixels on each desktop platform.

#include <SDL.h>

#include "host/pixels/sdl_surface_pixels.h"
#include "host/pixels/window_pixels.h"
#if PULLEY_X11_SHARED_PIXELS
#include "host/pixels/x11_shared_pixels.h"
#endif

namespace host {

std::unique_ptr<WindowPixels> windowPixelsOf(SDL_Window& window) {
#if PULLEY_X11_SHARED_PIXELS
  // SDL_FRAMEBUFFER_ACCELERATION=1 asks for the window's pixels to be shown through a GPU
  // texture; only SDL's own window surface does that.
  if (!SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE)) {
    if (auto shared = openX11SharedPixels(window)) return shared;
  }
#endif
  return std::make_unique<SdlSurfacePixels>(window);
}

}  // namespace host
