#include "host/first_window.h"

#include "host/window_place.h"

namespace host {
namespace {

constexpr int kMainDisplay = 0;

// The window's frame in logical pixels. Windows tells it in device pixels, while window sizes
// and places are logical; rounded up, so that the frame is never thought smaller than it is.
FrameSize frameOf(SDL_Window& window) {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(&window, &top, &left, &bottom, &right) != 0) return {};
  int width = 0;
  int height = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
  SDL_GetWindowSize(&window, &width, &height);
  SDL_GetWindowSizeInPixels(&window, &pixelWidth, &pixelHeight);
  if (width <= 0 || height <= 0 || pixelWidth <= 0 || pixelHeight <= 0) {
    return {top, left, bottom, right};
  }
  const auto logical = [](int pixels, int size, int pixelSize) {
    return (pixels * size + pixelSize - 1) / pixelSize;
  };
  return {logical(top, height, pixelHeight), logical(left, width, pixelWidth),
          logical(bottom, height, pixelHeight), logical(right, width, pixelWidth)};
}

}  // namespace

WindowPtr createFirstWindow(const char* title, Uint32 flags) {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(kMainDisplay, &bounds) != 0) {
    return WindowPtr(SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      kPreferredWindowWidth, kPreferredWindowHeight, flags));
  }
  const ScreenRect usable{bounds.x, bounds.y, bounds.w, bounds.h};
  const ScreenRect unframed = firstWindowPlace(usable, {});
  WindowPtr window(
      SDL_CreateWindow(title, unframed.x, unframed.y, unframed.width, unframed.height, flags));
  if (!window) return window;
  // Only an existing window knows its frame; a hidden one is still moved and resized unseen.
  const ScreenRect framed = firstWindowPlace(usable, frameOf(*window));
  if (framed.width != unframed.width || framed.height != unframed.height) {
    SDL_SetWindowSize(window.get(), framed.width, framed.height);
  }
  if (framed.x != unframed.x || framed.y != unframed.y) {
    SDL_SetWindowPosition(window.get(), framed.x, framed.y);
  }
  return window;
}

}  // namespace host
