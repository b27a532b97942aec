#pragma once

#include <string_view>

namespace host {

// The keys that mean something here; every other key is Other.
enum class Key {
  Other,
  Space,
  Enter,
  PageDown,
  PageUp,
  Left,
  Right,
  Up,
  Down,
  F11,
  Escape,
  Tab,
  F5,
  B,
  Period,
  W,
  Comma
};

// One key going down, as the platform reports it.
struct KeyPress {
  Key key = Key::Other;
  bool ctrl = false;
  bool alt = false;
  bool super = false;  // the Windows, Command or Meta key
  bool shift = false;
  bool repeat = false;  // sent again because the key is held
};

enum class KeyAction {
  None,
  Activate,
  FocusNext,
  FocusPrevious,
  ToggleFullScreen,
  EnterFullScreen,
  LeaveFullScreen,
  BlankBlack,
  BlankWhite,
  Unblank,
};

// A presenter's blank screen: the scene hidden behind black or white.
enum class Blank { None, Black, White };

// Where the keys are read. The desktop program goes full screen itself, and on Windows
// Alt+Enter toggles that too, as it does in many Windows programs; in the browser, full
// screen and its keys belong to the browser.
enum class KeyHost { Desktop, WindowsDesktop, Browser };

// What a key press does. Space, Enter, Page Down, Page Up and the arrows activate the page
// (what presenter remotes and laptop keyboards send); Tab and Shift+Tab move the keyboard focus
// on the desktop (in the browser the page's buttons are the browser's tab stops). F11 toggles
// full screen, F5 and Shift+F5 (a remote's "start show") enter it; Esc brings a blanked scene
// back, else leaves full screen, and does nothing in a window. B or period blank the screen
// black, W or comma white, and the same key again brings the scene back. A held key acts
// once, and a key with Ctrl, Alt or Super held does nothing, so the system's shortcuts stay
// the system's; Shift changes nothing but Tab. In the browser F5 and F11 stay the browser's.
KeyAction keyAction(const KeyPress& press, KeyHost host, bool fullScreen,
                    Blank blank = Blank::None);

// The key of a DOM KeyboardEvent's `key` value (SDL's key codes: sdl_keys.h).
Key keyOfDom(std::string_view key);

}  // namespace host
