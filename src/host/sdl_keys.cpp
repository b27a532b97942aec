#include "host/sdl_keys.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace host {
namespace {

struct KeyCode {
  Key key;
  SDL_Keycode sdl;
};

// Each key under its codes; the keypad's Enter is Enter too.
constexpr KeyCode kKeyCodes[] = {
    {Key::Space, SDLK_SPACE},    {Key::Enter, SDLK_RETURN},
    {Key::Enter, SDLK_KP_ENTER}, {Key::PageDown, SDLK_PAGEDOWN},
    {Key::PageUp, SDLK_PAGEUP},  {Key::Left, SDLK_LEFT},
    {Key::Right, SDLK_RIGHT},    {Key::Up, SDLK_UP},
    {Key::Down, SDLK_DOWN},      {Key::F11, SDLK_F11},
    {Key::Escape, SDLK_ESCAPE},  {Key::Tab, SDLK_TAB},
    {Key::F5, SDLK_F5},          {Key::B, SDLK_b},
    {Key::Period, SDLK_PERIOD},  {Key::W, SDLK_w},
    {Key::Comma, SDLK_COMMA},
};

}  // namespace

static_assert(std::is_same_v<SDL_Keycode, std::int32_t>, "keyOfSdl takes SDL's key codes");

Key keyOfSdl(std::int32_t key) {
  const auto code = std::find_if(std::begin(kKeyCodes), std::end(kKeyCodes),
                                 [&](const KeyCode& c) { return c.sdl == key; });
  return code == std::end(kKeyCodes) ? Key::Other : code->key;
}

KeyPress keyPressOf(const SDL_KeyboardEvent& event) {
  const Uint16 mod = event.keysym.mod;
  return {keyOfSdl(event.keysym.sym), (mod & KMOD_CTRL) != 0,  (mod & KMOD_ALT) != 0,
          (mod & KMOD_GUI) != 0,      (mod & KMOD_SHIFT) != 0, event.repeat != 0};
}

}  // namespace host
