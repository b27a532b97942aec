// The reference for start-up, idle and memory: the least an SDL2 program does to show what
// pulley shows first, on the path pulley takes. The window's own surface is filled with the
// page colour and shown with the platform's plain drawing calls (X11 shared memory): no GPU
// renderer, no GL context. Then it sleeps in the event queue, drawing again only when the
// window asks for it.
//
// Usage: bench_bare_window_no_gl RRGGBB   (the page colour)

#include <cstdio>

#include "reference_window.h"

namespace {

constexpr const char* kTitle = "bare no-GL window";

// Fills the window's surface (made anew after a resize) with the page colour; false, after a
// message, when SDL has none to give.
bool fillPage(SDL_Window& window, bench::PageColour page) {
  SDL_Surface* surface = SDL_GetWindowSurface(&window);  // owned by the window
  if (!surface) {
    std::fprintf(stderr, "%s: no window surface: %s\n", kTitle, SDL_GetError());
    return false;
  }
  return SDL_FillRect(surface, nullptr,
                      SDL_MapRGB(surface->format, page.red, page.green, page.blue)) == 0;
}

int run(bench::PageColour page) {
  const sdl::WindowPtr window = bench::openReferenceWindow(kTitle);
  if (!window) return 1;
  // On X11 SDL would show the surface through a GPU renderer's texture, bringing up a GL
  // driver for pixels painted in memory anyway. Overriding, so the reference stays the floor
  // even when SDL_FRAMEBUFFER_ACCELERATION=1 in the environment sends pulley the other way.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  if (!fillPage(*window, page)) return 1;
  SDL_ShowWindow(window.get());
  // Only now: what is sent to a window that is not mapped yet reaches no screen.
  if (SDL_UpdateWindowSurface(window.get()) != 0) return 1;
  return bench::presentWhenAsked(
      [&] { return fillPage(*window, page) && SDL_UpdateWindowSurface(window.get()) == 0; });
}

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithPageColour(argc, argv, run);
}
