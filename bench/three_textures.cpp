// The reference for motion: what pulley's motion frames draw, with none of pulley's code. The
// same three pictures are stretched to the same places on a page-coloured window; a left click
// sends the truck right over 8 s and the mass up over 9 s, and while they move every frame is
// drawn anew, at the display's rate. Where presenting does not wait for the display, frames
// keep to a cadence of one refresh period, sleeping in the event queue between them.
//
// Usage: bench_three_textures ASSET_FOLDER   (the folder holding desk.png, truckL.png, massa.png)
// On exit it prints how many frames it presented, so the probe's frame count can be checked.

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "reference_window.h"

namespace {

struct Sprite {
  host::TexturePtr texture;
  SDL_FRect rest;    // where it is drawn before the click, in window fractions
  SDL_FPoint shift;  // how far the motion takes it, in window fractions
  double seconds;    // how long the motion takes
};

host::TexturePtr loadTexture(SDL_Renderer& renderer, const std::string& path) {
  const host::SurfacePtr surface(IMG_Load(path.c_str()));
  if (!surface) {
    std::fprintf(stderr, "three textures: cannot load %s: %s\n", path.c_str(), IMG_GetError());
    return nullptr;
  }
  host::TexturePtr texture(SDL_CreateTextureFromSurface(&renderer, surface.get()));
  if (texture) {
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  }
  return texture;
}

void draw(SDL_Renderer& renderer, const std::array<Sprite, 3>& sprites, double elapsed) {
  bench::clearToPage(renderer);
  for (const Sprite& sprite : sprites) {
    const auto progress = static_cast<float>(std::clamp(elapsed / sprite.seconds, 0.0, 1.0));
    const SDL_FRect area{(sprite.rest.x + sprite.shift.x * progress) * bench::kWidth,
                         (sprite.rest.y + sprite.shift.y * progress) * bench::kHeight,
                         sprite.rest.w * bench::kWidth, sprite.rest.h * bench::kHeight};
    SDL_RenderCopyF(&renderer, sprite.texture.get(), nullptr, &area);
  }
  SDL_RenderPresent(&renderer);
}

double seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

int run(const std::string& assets) {
  const auto opened = bench::openReferenceWindow("three textures");
  if (!opened) return 1;
  SDL_Renderer& renderer = *opened->renderer;
  IMG_Init(IMG_INIT_PNG);
  std::array<Sprite, 3> sprites{
      Sprite{loadTexture(renderer, assets + "/desk.png"), {0.1f, 0.05f, 0.7f, 0.7f}, {0, 0}, 1},
      Sprite{loadTexture(renderer, assets + "/truckL.png"),
             {0.3f, 0.165f, 0.25f, 0.11f},
             {0.2f, 0},
             8},
      Sprite{loadTexture(renderer, assets + "/massa.png"),
             {0.072f, 0.55f, 0.1f, 0.08f},
             {0, -0.23f},
             9}};
  if (std::any_of(sprites.begin(), sprites.end(), [](const Sprite& s) { return !s.texture; })) {
    return 1;
  }

  SDL_ShowWindow(opened->window.get());
  const double period = 1 / bench::refreshRate(*opened->window);
  // The last frame lands after the end, so the pictures come to rest exactly at their targets.
  constexpr double kMotionSeconds = 9;
  const auto moving = [&](double at, double start) { return at - start < kMotionSeconds + period; };
  bool clicked = false;
  double start = -1e9;
  double next = 0;
  bool redraw = true;
  long presented = 0;
  for (bool quit = false; !quit;) {
    const double now = seconds();
    SDL_Event event;
    int got = 0;
    if (!redraw && !moving(now, start)) {
      got = SDL_WaitEvent(&event);
    } else if (!redraw && now < next) {
      got = SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil((next - now) * 1000)));
    } else {
      got = SDL_PollEvent(&event);
    }
    for (; got; got = SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) quit = true;
      if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        clicked = true;
        start = seconds();
        next = start;
      }
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        redraw = true;
      }
    }
    const double at = seconds();
    if (quit || !(redraw || (moving(at, start) && at >= next))) continue;
    redraw = false;
    // Keep the cadence while on time; after a stall, start it afresh.
    next = at - next < period ? next + period : at + period;
    draw(renderer, sprites, clicked ? at - start : 0);
    ++presented;
  }
  std::fprintf(stderr, "three textures: %ld frames presented\n", presented);
  IMG_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ASSET_FOLDER\n", argv[0]);
    return 2;
  }
  const int status = run(argv[1]);
  SDL_Quit();
  return status;
}
