#include "host/desktop/first_window.h"

#include <cmath>

#include "host/desktop/window_place.h"
#include "host/display.h"

namespace host {
namespace {

constexpr int kMainDisplay = 0;

// Between SDL's window coordinates and logical pixels, `scale` pixels each (displayScale).
// Areas are rounded inwards and frames outwards, so neither is thought roomier than it is.
DesktopRect toLogical(const SDL_Rect& area, double scale) {
  const auto in = [&](int v) { return static_cast<int>(std::floor(v / scale)); };
  return {static_cast<int>(std::ceil(area.x / scale)), static_cast<int>(std::ceil(area.y / scale)),
          in(area.w), in(area.h)};
}
int toPixels(int logical, double scale) {
  return static_cast<int>(std::lround(logical * scale));
}

SDL_Rect pixelsOf(const DesktopRect& place, double scale) {
  return {toPixels(place.left, scale), toPixels(place.top, scale), toPixels(place.width, scale),
          toPixels(place.height, scale)};
}

// The window's frame in logical pixels; zeros where the platform does not tell it.
FrameSize frameOf(SDL_Window& window, double scale) {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(&window, &top, &left, &bottom, &right) != 0) return {};
  const auto out = [&](int v) { return static_cast<int>(std::ceil(v / scale)); };
  return {out(top), out(left), out(bottom), out(right)};
}

}  // namespace

sdl::WindowPtr createFirstWindow(const char* title, Uint32 flags) {
  double scale = displayScale(kMainDisplay);
  SDL_Rect bounds{};
  const bool bounded = SDL_GetDisplayUsableBounds(kMainDisplay, &bounds) == 0;
  DesktopRect usable = toLogical(bounds, scale);
  const DesktopRect unframed =
      bounded ? firstWindowPlace(usable, {})
              : DesktopRect{0, 0, kPreferredWindowWidth, kPreferredWindowHeight};
  const int unplaced = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(kMainDisplay));
  sdl::WindowPtr window(SDL_CreateWindow(title, bounded ? toPixels(unframed.left, scale) : unplaced,
                                         bounded ? toPixels(unframed.top, scale) : unplaced,
                                         toPixels(unframed.width, scale),
                                         toPixels(unframed.height, scale), flags));
  if (!window) return window;
  const SDL_Rect asked = pixelsOf(unframed, scale);
  // Only an existing window knows its frame, and on X11 the desktop's scale (read through the
  // window's display connection); a hidden one is still moved and resized unseen.
  followDesktopScale(*window);
  const double known = displayScale(kMainDisplay);
  if (!bounded) {
    if (known != scale) {
      SDL_SetWindowSize(window.get(), toPixels(unframed.width, known),
                        toPixels(unframed.height, known));
      SDL_SetWindowPosition(window.get(), unplaced, unplaced);
    }
    return window;
  }
  if (known != scale) {
    scale = known;
    usable = toLogical(bounds, scale);
  }
  const DesktopRect framed = firstWindowPlace(usable, frameOf(*window, scale));
  const SDL_Rect wanted = pixelsOf(framed, scale);
  if (wanted.w != asked.w || wanted.h != asked.h) {
    SDL_SetWindowSize(window.get(), wanted.w, wanted.h);
  }
  if (wanted.x != asked.x || wanted.y != asked.y) {
    SDL_SetWindowPosition(window.get(), wanted.x, wanted.y);
  }
  return window;
}

}  // namespace host
