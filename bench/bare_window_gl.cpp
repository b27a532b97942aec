// The reference for what a GPU renderer costs: a bare window as pulley's host used to draw,
// through SDL's accelerated renderer (OpenGL, on Mesa's llvmpipe where there is no GPU),
// asked to wait for vsync, the software renderer only when none can be had. Cleared to the
// page colour and presented, then asleep in the event queue, drawing again only when the
// window asks for it. It names its renderer on stdout (SDL_RENDER_DRIVER picks another).
//
// Usage: bench_bare_window_gl RRGGBB   (the page colour)

#include <cstdio>

#include "reference_window.h"

namespace {

constexpr const char* kTitle = "bare GL window";

sdl::RendererPtr createRenderer(SDL_Window& window) {
  sdl::RendererPtr renderer(
      SDL_CreateRenderer(&window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer) renderer.reset(SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE));
  if (!renderer)
    std::fprintf(stderr, "%s: cannot draw in the window: %s\n", kTitle, SDL_GetError());
  return renderer;
}

void present(SDL_Renderer& renderer, bench::PageColour page) {
  SDL_SetRenderDrawColor(&renderer, page.red, page.green, page.blue, 0xFF);
  SDL_RenderClear(&renderer);
  SDL_RenderPresent(&renderer);
}

int run(bench::PageColour page) {
  // Created hidden, as pulley did: the renderer replaces a window it cannot draw in, and
  // replacing a window already on the screen costs a second map.
  const sdl::WindowPtr window = bench::openReferenceWindow(kTitle);
  if (!window) return 1;
  const sdl::RendererPtr renderer = createRenderer(*window);
  if (!renderer) return 1;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer.get(), &info) == 0) std::printf("renderer: %s\n", info.name);
  std::fflush(stdout);
  SDL_ShowWindow(window.get());
  present(*renderer, page);
  return bench::presentWhenAsked([&] {
    present(*renderer, page);
    return true;
  });
}

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithPageColour(argc, argv, run);
}
