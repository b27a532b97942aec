// The reference for start-up, idle and memory: the least an SDL2 program can do to show what
// pulley shows first, a 1280 x 720 window on the same renderer path cleared to the page colour.
// Then it sleeps in the event queue, drawing again only when the window asks for it. It names
// its renderer on stdout, so bench/run can say which path was measured.

#include "reference_window.h"

int main(int, char**) {
  {
    const auto opened = bench::openReferenceWindow("bare window");
    if (!opened) return 1;
    SDL_Renderer& renderer = *opened->renderer;
    bench::reportRenderer(renderer);
    SDL_ShowWindow(opened->window.get());
    bench::clearToPage(renderer);
    SDL_RenderPresent(&renderer);
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
      if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        bench::clearToPage(renderer);
        SDL_RenderPresent(&renderer);
      }
    }
  }
  SDL_Quit();
  return 0;
}
