#include "host/wayland/xkb_keys.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <iterator>

namespace host {
namespace {

struct KeySymbol {
  Key key;
  xkb_keysym_t keysym;
};

// Each key under its symbols: the keypad's Enter is Enter too, and Shift+Tab comes as
// ISO_Left_Tab in most layouts.
constexpr KeySymbol kKeySymbols[] = {
    {Key::Space, XKB_KEY_space},
    {Key::Enter, XKB_KEY_Return},
    {Key::Enter, XKB_KEY_KP_Enter},
    {Key::PageDown, XKB_KEY_Page_Down},
    {Key::PageUp, XKB_KEY_Page_Up},
    {Key::Left, XKB_KEY_Left},
    {Key::Right, XKB_KEY_Right},
    {Key::Up, XKB_KEY_Up},
    {Key::Down, XKB_KEY_Down},
    {Key::F11, XKB_KEY_F11},
    {Key::Escape, XKB_KEY_Escape},
    {Key::Tab, XKB_KEY_Tab},
    {Key::Tab, XKB_KEY_ISO_Left_Tab},
    {Key::F5, XKB_KEY_F5},
    {Key::B, XKB_KEY_b},
    {Key::B, XKB_KEY_B},
    {Key::Period, XKB_KEY_period},
    {Key::W, XKB_KEY_w},
    {Key::W, XKB_KEY_W},
    {Key::Comma, XKB_KEY_comma},
};

// xkbcommon numbers keys as X does, evdev's code plus 8.
constexpr std::uint32_t kEvdevToXkb = 8;

}  // namespace

Key keyOfKeysym(std::uint32_t keysym) {
  const auto found = std::find_if(std::begin(kKeySymbols), std::end(kKeySymbols),
                                  [&](const KeySymbol& s) { return s.keysym == keysym; });
  return found == std::end(kKeySymbols) ? Key::Other : found->key;
}

KeyPress keyPressOf(xkb_state& state, std::uint32_t keycode) {
  const auto held = [&](const char* modifier) {
    return xkb_state_mod_name_is_active(&state, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return {keyOfKeysym(xkb_state_key_get_one_sym(&state, keycode + kEvdevToXkb)),
          held(XKB_MOD_NAME_CTRL),
          held(XKB_MOD_NAME_ALT),
          held(XKB_MOD_NAME_LOGO),
          held(XKB_MOD_NAME_SHIFT),
          false};
}

}  // namespace host
