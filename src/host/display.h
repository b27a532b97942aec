#pragma once

// SDL's types pass through here by reference only.
struct SDL_Window;

namespace host {

// The refresh rate of the display `window` is on, in Hz; 0 when the display tells none.
double refreshRate(SDL_Window& window);

// How many pixels the platform wants per logical pixel on display `display`, beyond SDL's
// window coordinates. Where SDL keeps those coordinates in pixels, the desktop's scale: on
// Windows (see setHints in desktop/desktop_host.cpp) and on X11, where SDL 2 applies none
// (once followDesktopScale has been called). 1 elsewhere (Wayland, the browser), where SDL
// applies any scale itself.
double displayScale(int display);

// Starts following the desktop's scale where SDL does not tell it (X11: x11_desktop_scale.h)
// through `window`'s connection to the display; `window` is told of each change with an
// SDL_WINDOWEVENT_DISPLAY_CHANGED. Does nothing elsewhere.
void followDesktopScale(SDL_Window& window);

}  // namespace host
