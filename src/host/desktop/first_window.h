#pragma once

#include <SDL.h>

#include "sdl/handles.h"

namespace host {

// Creates the program's window with `flags` (hidden, until its first frame is drawn), sized
// and placed on the main display as firstWindowPlace says, its frame counted where the
// platform tells it before the window is shown (Windows). Empty when SDL cannot make a window;
// SDL_GetError then says why.
sdl::WindowPtr createFirstWindow(const char* title, Uint32 flags);

}  // namespace host
