#pragma once

#include <cstdint>

#include "host/key_actions.h"

// SDL's types pass through here by reference only.
struct SDL_KeyboardEvent;

// The desktop's side of the keys: SDL's key codes and key-down events as key_actions.h knows
// them.

namespace host {

// The key of SDL's key code (an SDL_Keycode).
Key keyOfSdl(std::int32_t key);

// A key-down event of SDL's, as a KeyPress.
KeyPress keyPressOf(const SDL_KeyboardEvent& event);

}  // namespace host
