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
  const double scale = displayScale(kMainDisplay);
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(kMainDisplay, &bounds) != 0) {
    return sdl::WindowPtr(SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           toPixels(kPreferredWindowWidth, scale),
                                           toPixels(kPreferredWindowHeight, scale), flags));
  }
  const DesktopRect usable = toLogical(bounds, scale);
  const DesktopRect unframed = firstWindowPlace(usable, {});
  sdl::WindowPtr window(
      SDL_CreateWindow(title, toPixels(unframed.left, scale), toPixels(unframed.top, scale),
                       toPixels(unframed.width, scale), toPixels(unframed.height, scale), flags));
  if (!window) return window;
  // Only an existing window knows its frame; a hidden one is still moved and resized unseen.
  const DesktopRect framed = firstWindowPlace(usable, frameOf(*window, scale));
  if (framed.width != unframed.width || framed.height != unframed.height) {
    SDL_SetWindowSize(window.get(), toPixels(framed.width, scale), toPixels(framed.height, scale));
  }
  if (framed.left != unframed.left || framed.top != unframed.top) {
    SDL_SetWindowPosition(window.get(), toPixels(framed.left, scale), toPixels(framed.top, scale));
  }
  return window;
}

}  // namespace host
