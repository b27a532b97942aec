#include "host/display.h"

#include <SDL.h>

namespace host {

double refreshRate(SDL_Window& window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(&window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 0;
}

double displayScale(int display) {
#ifdef _WIN32
  // The effective DPI that Windows scales a per-monitor aware program's content by.
  float dpi = 0;
  if (display >= 0 && SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) == 0 && dpi > 0) {
    return dpi / 96.0;
  }
#else
  (void)display;
#endif
  return 1;
}

}  // namespace host
