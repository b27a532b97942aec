#include "host/display.h"

#include <SDL.h>

#ifdef PULLEY_X11_DESKTOP_SCALE
#include "host/x11_desktop_scale.h"
#endif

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
#elif defined(PULLEY_X11_DESKTOP_SCALE)
  // X11 has one scale for the whole desktop, whichever monitor a window is on.
  (void)display;
  return x11DesktopScale();
#else
  (void)display;
#endif
  return 1;
}

void followDesktopScale([[maybe_unused]] SDL_Window& window) {
#ifdef PULLEY_X11_DESKTOP_SCALE
  followX11DesktopScale(window);
#endif
}

}  // namespace host
