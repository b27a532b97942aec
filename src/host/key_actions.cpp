/*
 * Decides what a key press does from tables and a few rules, keeping no state: the caller passes
 * in the full-screen and blank state each time. keyOfDom turns a DOM key name into a Key;
 * keyAction finds a Key's row in kBindings, then adjusts the bound action to the host, Shift and
 * the current state. A key with no row, such as Other, gives None.
 */
#include "host/key_actions.h"

#include <algorithm>
#include <iterator>

namespace host {
namespace {

struct KeyName {
  Key key;
  std::string_view dom;
};

// Each key under its names in a DOM KeyboardEvent's `key`.
constexpr KeyName kKeyNames[] = {
    {Key::Space, " "},
    {Key::Enter, "Enter"},
    {Key::PageDown, "PageDown"},
    {Key::PageUp, "PageUp"},
    {Key::Left, "ArrowLeft"},
    {Key::Right, "ArrowRight"},
    {Key::Up, "ArrowUp"},
    {Key::Down, "ArrowDown"},
    {Key::F11, "F11"},
    {Key::Escape, "Escape"},
    {Key::Tab, "Tab"},
    {Key::F5, "F5"},
    {Key::B, "b"},
    {Key::B, "B"},
    {Key::Period, "."},
    {Key::W, "w"},
    {Key::W, "W"},
    {Key::Comma, ","},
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
  // Comes first, so that holding F11 or B does not flip the state back and forth.
  if (press.repeat) return KeyAction::None;
  const bool altOnly = press.alt && !press.ctrl && !press.super;
  // Tested before the modifier rule below, which would turn Alt+Enter into None. Shift does not
  // matter here, but Ctrl+Alt+Enter fails altOnly and ends as None.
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
      // Blanking is looked at before host and full screen, so Esc unblanks in a window and in the
      // browser too; leaving a blanked full screen takes two presses.
      if (blank != Blank::None) return KeyAction::Unblank;
      return browser || !fullScreen ? KeyAction::None : binding->action;
    case KeyAction::BlankBlack:
      // Only the colour already showing is taken away: B over white goes straight to black, and
      // period undoes B because both share this action.
      return blank == Blank::Black ? KeyAction::Unblank : binding->action;
    case KeyAction::BlankWhite:
      return blank == Blank::White ? KeyAction::Unblank : binding->action;
    default:
      return binding->action;
  }
}

// The match is exact and case-sensitive, so letters need a row for each case, as Shift or Caps
// Lock changes the name.
Key keyOfDom(std::string_view key) {
  const auto name = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                 [&](const KeyName& n) { return n.dom == key; });
  return name == std::end(kKeyNames) ? Key::Other : name->key;
}

}  // namespace host
