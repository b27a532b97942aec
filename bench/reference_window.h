#pragma once

#include <SDL.h>

#include "sdl/handles.h"

// What the bare windows of bench/ share: the window as pulley's host creates it (1280 x 720,
// resizable, high-DPI, and hidden until its first frame is ready) and the page colour they
// fill it with, given on the command line so that it is written down in one place only.

namespace bench {

inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;

struct PageColour {
  Uint8 red = 0;
  Uint8 green = 0;
  Uint8 blue = 0;
};

// A bare window's main: `run` with the page colour from the only argument (RRGGBB), then
// SDL_Quit. Returns run's status, or 2 after a usage line on stderr.
int runWithPageColour(int argc, char** argv, int (*run)(PageColour page));

// Initialises SDL's video (call SDL_Quit at the end) and creates the window, hidden; empty,
// after a message on stderr, when the display cannot be used.
sdl::WindowPtr openReferenceWindow(const char* title);

// Sleeps in the event queue until the window is closed, calling `present` whenever the window
// was uncovered or resized. Returns 0, or 1 as soon as `present` fails.
template <class Present>
int presentWhenAsked(Present present) {
  SDL_Event event;
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      if (!present()) return 1;
    }
  }
  return 0;
}

}  // namespace bench
