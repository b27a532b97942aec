#pragma once

#include <SDL.h>

#include <optional>

#include "host/sdl_handles.h"

// The window and renderer that both reference programs of bench/ draw with. They take the
// same path as pulley's host: a 1280 x 720 resizable high-DPI window, an accelerated renderer
// asked to wait for vsync, the software renderer when none can be had, and linear filtering.
// Like pulley's, the window is created hidden: the renderer replaces a window it cannot draw
// in, and replacing a window already on the screen costs a second map.

namespace bench {

inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;
inline constexpr Uint8 kPageRed = 0xFF;
inline constexpr Uint8 kPageGreen = 0xFB;
inline constexpr Uint8 kPageBlue = 0xFF;

struct ReferenceWindow {
  host::WindowPtr window;
  host::RendererPtr renderer;
};

// Initialises SDL's video (call SDL_Quit at the end) and creates the window, hidden; empty,
// after a message on stderr, when the display cannot be used.
std::optional<ReferenceWindow> openReferenceWindow(const char* title);

// The display's refresh rate as SDL reports it, 60 when it reports none (as the host does).
double refreshRate(SDL_Window& window);

void clearToPage(SDL_Renderer& renderer);

// Prints "renderer: NAME" (SDL's name for the renderer, such as opengl or software).
void reportRenderer(SDL_Renderer& renderer);

}  // namespace bench
