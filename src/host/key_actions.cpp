#include "host/key_actions.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace host {
namespace {

struct KeyName {
  Key key;
  SDL_Keycode sdl;
  std::string_view dom;
};

// Each key under its names; the keypad's Enter is Enter too.
constexpr KeyName kKeyNames[] = {
    {Key::Space, SDLK_SPACE, " "},
    {Key::Enter, SDLK_RETURN, "Enter"},
    {Key::Enter, SDLK_KP_ENTER, "Enter"},
    {Key::PageDown, SDLK_PAGEDOWN, "PageDown"},
    {Key::PageUp, SDLK_PAGEUP, "PageUp"},
    {Key::Left, SDLK_LEFT, "ArrowLeft"},
    {Key::Right, SDLK_RIGHT, "ArrowRight"},
    {Key::Up, SDLK_UP, "ArrowUp"},
    {Key::Down, SDLK_DOWN, "ArrowDown"},
    {Key::F11, SDLK_F11, "F11"},
    {Key::Escape, SDLK_ESCAPE, "Escape"},
    {Key::Tab, SDLK_TAB, "Tab"},
    {Key::F5, SDLK_F5, "F5"},
    {Key::B, SDLK_b, "b"},
    {Key::B, SDLK_b, "B"},
    {Key::Period, SDLK_PERIOD, "."},
    {Key::W, SDLK_w, "w"},
    {Key::W, SDLK_w, "W"},
    {Key::Comma, SDLK_COMMA, ","},
};

struct Binding {
  Key key;
  KeyAction action;
};

// Forward and back mean the same here: the scene has two arrangements, and either key moves
// it to the other one.
constexpr Binding kBindings[] = {
    {Key::Space, KeyAction::Activate},       {Key::Enter, KeyAction::Activate},
    {Key::PageDown, KeyAction::Activate},    {Key::PageUp, KeyAction::Activate},
    {Key::Left, KeyAction::Activate},        {Key::Right, KeyAction::Activate},
    {Key::Up, KeyAction::Activate},          {Key::Down, KeyAction::Activate},
    {Key::F11, KeyAction::ToggleFullScreen}, {Key::Escape, KeyAction::LeaveFullScreen},
    {Key::Tab, KeyAction::FocusNext},        {Key::F5, KeyAction::EnterFullScreen},
    {Key::B, KeyAction::BlankBlack},         {Key::Period, KeyAction::BlankBlack},
    {Key::W, KeyAction::BlankWhite},         {Key::Comma, KeyAction::BlankWhite},
};

}  // namespace

KeyAction keyAction(const KeyPress& press, KeyHost host, bool fullScreen, Blank blank) {
  if (press.repeat) return KeyAction::None;
  const bool altOnly = press.alt && !press.ctrl && !press.super;
  if (host == KeyHost::WindowsDesktop && press.key == Key::Enter && altOnly) {
    return KeyAction::ToggleFullScreen;
  }
  if (press.ctrl || press.alt || press.super) return KeyAction::None;
  const auto binding = std::find_if(std::begin(kBindings), std::end(kBindings),
                                    [&](const Binding& b) { return b.key == press.key; });
  if (binding == std::end(kBindings)) return KeyAction::None;
  const bool browser = host == KeyHost::Browser;
  switch (binding->action) {
    case KeyAction::FocusNext:
      if (browser) return KeyAction::None;
      return press.shift ? KeyAction::FocusPrevious : KeyAction::FocusNext;
    case KeyAction::ToggleFullScreen:
    case KeyAction::EnterFullScreen:
      return browser ? KeyAction::None : binding->action;
    case KeyAction::LeaveFullScreen:
      if (blank != Blank::None) return KeyAction::Unblank;
      return browser || !fullScreen ? KeyAction::None : binding->action;
    case KeyAction::BlankBlack:
      return blank == Blank::Black ? KeyAction::Unblank : binding->action;
    case KeyAction::BlankWhite:
      return blank == Blank::White ? KeyAction::Unblank : binding->action;
    default:
      return binding->action;
  }
}

static_assert(std::is_same_v<SDL_Keycode, std::int32_t>, "keyOfSdl takes SDL's key codes");

Key keyOfSdl(std::int32_t key) {
  const auto name = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                 [&](const KeyName& n) { return n.sdl == key; });
  return name == std::end(kKeyNames) ? Key::Other : name->key;
}

Key keyOfDom(std::string_view key) {
  const auto name = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                 [&](const KeyName& n) { return n.dom == key; });
  return name == std::end(kKeyNames) ? Key::Other : name->key;
}

KeyPress keyPressOf(const SDL_KeyboardEvent& event) {
  const Uint16 mod = event.keysym.mod;
  return {keyOfSdl(event.keysym.sym), (mod & KMOD_CTRL) != 0,  (mod & KMOD_ALT) != 0,
          (mod & KMOD_GUI) != 0,      (mod & KMOD_SHIFT) != 0, event.repeat != 0};
}

}  // namespace host
