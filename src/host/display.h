#pragma once

// SDL's types pass through here by reference only.
struct SDL_Window;

namespace host {

// The refresh rate of the display `window` is on, in Hz; 0 when the display tells none.
double refreshRate(SDL_Window& window);

// How many pixels the platform wants per logical pixel on display `display`, beyond SDL's
// window coordinates: the display's scale on Windows, where the host keeps those coordinates
// in pixels (see setHints in desktop/desktop_host.cpp); 1 elsewhere, where SDL applies any scale
// itself.
double displayScale(int display);

}  // namespace host
