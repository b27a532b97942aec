#pragma once

// SDL's types pass through here by reference only.
struct SDL_Window;

namespace host {

// The desktop's scale on X11 (desktop_scale.h), followed through the display connection of
// the window given to followX11DesktopScale; 1 until then, and where the window is not X11's.
double x11DesktopScale();

// Reads the desktop's scale now (one property read) and again whenever the X resource
// database changes; when the scale has changed, `window` gets an SDL_WINDOWEVENT_DISPLAY_CHANGED,
// which makes the window session read its metrics again and lay the page out anew.
void followX11DesktopScale(SDL_Window& window);

}  // namespace host
