#pragma once

#include <memory>

#include "host/pixels/window_pixels.h"

namespace host {

// A window's pixels in X11 shared memory that the program keeps across resizes: a window
// that shrinks, or grows back to a size it had, paints into memory already in use. SDL's own
// window surface takes new shared memory at every resize, and first touching each page of it
// costs more than painting a whole large window.
//
// Null when the window is not an X11 window or the server cannot share memory with this
// process (a remote display); SDL's surface serves then.
std::unique_ptr<WindowPixels> openX11SharedPixels(SDL_Window& window);

}  // namespace host
