#include "reference_window.h"

#include <cstdio>

namespace bench {

std::optional<ReferenceWindow> openReferenceWindow(const char* title) {
  SDL_SetMainReady();
  // Stretched textures are filtered linearly, as in pulley.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "%s: cannot open the display: %s\n", title, SDL_GetError());
    return std::nullopt;
  }
  ReferenceWindow opened;
  opened.window.reset(
      SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!opened.window) {
    std::fprintf(stderr, "%s: cannot create the window: %s\n", title, SDL_GetError());
    return std::nullopt;
  }
  opened.renderer.reset(SDL_CreateRenderer(opened.window.get(), -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!opened.renderer) {
    opened.renderer.reset(SDL_CreateRenderer(opened.window.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!opened.renderer) {
    std::fprintf(stderr, "%s: cannot draw in the window: %s\n", title, SDL_GetError());
    return std::nullopt;
  }
  return opened;
}

double refreshRate(SDL_Window& window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(&window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60;
}

void clearToPage(SDL_Renderer& renderer) {
  SDL_SetRenderDrawColor(&renderer, kPageRed, kPageGreen, kPageBlue, 0xFF);
  SDL_RenderClear(&renderer);
}

void reportRenderer(SDL_Renderer& renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(&renderer, &info) == 0) std::printf("renderer: %s\n", info.name);
  std::fflush(stdout);
}

}  // namespace bench
