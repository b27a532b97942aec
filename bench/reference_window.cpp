/*
 * Start and end of a bare window program: the colour is parsed before `run` is called, and SDL is
 * shut down after it returns.
 */
#include "reference_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

int runWithPageColour(int argc, char** argv, int (*run)(PageColour page)) {
  const char* hex = argc == 2 ? argv[1] : "";
  // Both tests are needed, since strtoul alone would also take a sign, leading spaces or a 0x
  // prefix.
  if (std::strlen(hex) != 6 || std::strspn(hex, "0123456789abcdefABCDEF") != 6) {
    std::fprintf(stderr, "usage: %s RRGGBB   (the page colour)\n", argc > 0 ? argv[0] : "bare");
    return 2;
  }
  const unsigned long rgb = std::strtoul(hex, nullptr, 16);
  // Each cast keeps the low eight bits: 3366CC shifted by 8 is 3366, which leaves 66 for green.
  const int status = run(PageColour{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                    static_cast<Uint8>(rgb)});
  SDL_Quit();
  return status;
}

sdl::WindowPtr openReferenceWindow(const char* title) {
  // Must precede SDL_Init, which can otherwise fail where SDL does not supply main.
  SDL_SetMainReady();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s: cannot open the display: %s\n", title, SDL_GetError());
    return nullptr;
  }
  sdl::WindowPtr window(
      SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) std::fprintf(stderr, "%s: cannot create the window: %s\n", title, SDL_GetError());
  return window;
}

}  // namespace bench
