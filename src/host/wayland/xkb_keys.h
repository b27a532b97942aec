#pragma once

#include <cstdint>

#include "host/key_actions.h"

struct xkb_state;

namespace host {

// The key that an xkbcommon key symbol means (what the key is labelled in the user's layout,
// with the modifiers held); Other for every key that means nothing here.
Key keyOfKeysym(std::uint32_t keysym);

// A key going down as `state` (the keyboard's xkbcommon state, modifiers included) reads it;
// `keycode` as wl_keyboard sends it (evdev's numbering). Never a repeat: Wayland sends none,
// and the program makes none.
KeyPress keyPressOf(xkb_state& state, std::uint32_t keycode);

}  // namespace host
