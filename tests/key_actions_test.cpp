#include "host/key_actions.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "host/sdl_keys.h"

namespace {

using host::Key;
using host::KeyAction;
using host::KeyHost;
using host::KeyPress;

// Gives the key alone, so every flag of the press keeps its default.
constexpr KeyPress plain(Key key) {
  return {key};
}
// The key with one flag of the press set.
constexpr KeyPress with(Key key, bool KeyPress::*flag) {
  KeyPress press{key};
  // The flag comes in as a pointer to member, so this one body serves the five wrappers below:
  // with(key, &KeyPress::ctrl) sets press.ctrl and leaves the other flags at their defaults.
  press.*flag = true;
  return press;
}
// A press the system sends again while the key stays down. The tables expect no action for it on
// any key they try, or a held F11 would flip full screen back and forth.
constexpr KeyPress repeated(Key key) {
  return with(key, &KeyPress::repeat);
}
constexpr KeyPress withCtrl(Key key) {
  return with(key, &KeyPress::ctrl);
}
constexpr KeyPress withAlt(Key key) {
  return with(key, &KeyPress::alt);
}
constexpr KeyPress withSuper(Key key) {
  return with(key, &KeyPress::super);
}
constexpr KeyPress withShift(Key key) {
  return with(key, &KeyPress::shift);
}

// One row: the three arguments of host::keyAction in the order of the call, then the action it
// should return. The name appears only in the failure message, so it should tell the row apart
// from its neighbours.
struct Case {
  const char* name;
  KeyPress press;
  KeyHost host;
  bool fullScreen;
  KeyAction action;
};

constexpr KeyHost kDesktop = KeyHost::Desktop;
constexpr KeyHost kWindows = KeyHost::WindowsDesktop;
constexpr KeyHost kBrowser = KeyHost::Browser;

// The same press may stand in several rows that differ only in host or window state, because those
// decide the outcome: Escape leaves full screen on a desktop host, but does nothing in a window or
// in the browser.
const Case kCases[] = {
    // Each key that flips the scene, on every host, in a window and in full screen.
    {"space", plain(Key::Space), kDesktop, false, KeyAction::Activate},
    {"enter", plain(Key::Enter), kDesktop, false, KeyAction::Activate},
    {"page down", plain(Key::PageDown), kDesktop, false, KeyAction::Activate},
    {"page up", plain(Key::PageUp), kDesktop, false, KeyAction::Activate},
    {"left", plain(Key::Left), kDesktop, false, KeyAction::Activate},
    {"right", plain(Key::Right), kDesktop, false, KeyAction::Activate},
    {"up", plain(Key::Up), kDesktop, false, KeyAction::Activate},
    {"down", plain(Key::Down), kDesktop, false, KeyAction::Activate},
    {"page down in full screen", plain(Key::PageDown), kDesktop, true, KeyAction::Activate},
    {"space on Windows", plain(Key::Space), kWindows, false, KeyAction::Activate},
    {"enter on Windows", plain(Key::Enter), kWindows, true, KeyAction::Activate},
    {"space in the browser", plain(Key::Space), kBrowser, false, KeyAction::Activate},
    {"right in the browser", plain(Key::Right), kBrowser, false, KeyAction::Activate},
    {"an unused key", plain(Key::Other), kDesktop, false, KeyAction::None},
    {"an unused key in full screen", plain(Key::Other), kDesktop, true, KeyAction::None},

    // A held key acts once.
    {"space held", repeated(Key::Space), kDesktop, false, KeyAction::None},
    {"page down held", repeated(Key::PageDown), kBrowser, false, KeyAction::None},
    {"F11 held", repeated(Key::F11), kDesktop, true, KeyAction::None},
    {"Esc held", repeated(Key::Escape), kDesktop, true, KeyAction::None},

    // System shortcuts stay the system's; Shift changes nothing.
    {"ctrl+space", withCtrl(Key::Space), kDesktop, false, KeyAction::None},
    {"alt+left (back)", withAlt(Key::Left), kBrowser, false, KeyAction::None},
    {"super+up (maximise)", withSuper(Key::Up), kDesktop, false, KeyAction::None},
    {"ctrl+page down (next tab)", withCtrl(Key::PageDown), kBrowser, false, KeyAction::None},
    {"shift+space", withShift(Key::Space), kDesktop, false, KeyAction::Activate},
    {"shift+down", withShift(Key::Down), kWindows, false, KeyAction::Activate},
    {"ctrl+F11", withCtrl(Key::F11), kDesktop, false, KeyAction::None},
    {"super+F11", withSuper(Key::F11), kDesktop, false, KeyAction::None},
    {"shift+F11", withShift(Key::F11), kDesktop, false, KeyAction::ToggleFullScreen},

    // Full screen.
    {"F11 in a window", plain(Key::F11), kDesktop, false, KeyAction::ToggleFullScreen},
    {"F11 in full screen", plain(Key::F11), kDesktop, true, KeyAction::ToggleFullScreen},
    {"F11 on Windows", plain(Key::F11), kWindows, false, KeyAction::ToggleFullScreen},
    {"F11 in the browser is the browser's", plain(Key::F11), kBrowser, false, KeyAction::None},
    {"Esc in full screen", plain(Key::Escape), kDesktop, true, KeyAction::LeaveFullScreen},
    {"Esc in full screen on Windows", plain(Key::Escape), kWindows, true,
     KeyAction::LeaveFullScreen},
    {"Esc in a window", plain(Key::Escape), kDesktop, false, KeyAction::None},
    {"Esc in the browser", plain(Key::Escape), kBrowser, false, KeyAction::None},
    {"alt+enter on Windows", withAlt(Key::Enter), kWindows, false, KeyAction::ToggleFullScreen},
    {"alt+enter on Windows, in full screen", withAlt(Key::Enter), kWindows, true,
     KeyAction::ToggleFullScreen},
    {"alt+enter elsewhere", withAlt(Key::Enter), kDesktop, false, KeyAction::None},
    {"alt+enter in the browser", withAlt(Key::Enter), kBrowser, false, KeyAction::None},
    {"alt+enter held on Windows",
     [] {
       // The helpers set a single flag, so the second one is added in a lambda that is called on
       // the spot. Without the repeat, this press on this host toggles full screen, so the row
       // shows that a repeat overrides the shortcut.
       KeyPress press = withAlt(Key::Enter);
       press.repeat = true;
       return press;
     }(),
     kWindows, false, KeyAction::None},
    {"ctrl+alt+enter on Windows",
     [] {
       // Ctrl added to Alt+Enter cancels the toggle: the Windows row with Alt alone expects
       // ToggleFullScreen, this one None.
       KeyPress press = withAlt(Key::Enter);
       press.ctrl = true;
       return press;
     }(),
     kWindows, false, KeyAction::None},
};

TEST(KeyActions, WhatEachKeyDoes) {
  for (const Case& c : kCases) {
    // The blank state is left out, so its default applies; the next test covers that argument.
    // EXPECT rather than ASSERT lets the loop go on after a failure and report each wrong row by
    // name.
    EXPECT_EQ(host::keyAction(c.press, c.host, c.fullScreen), c.action) << c.name;
  }
}

// What a presenter's remote and a keyboard user's keys do, with the screen blanked or not.
TEST(KeyActions, FocusFullScreenAndBlankScreen) {
  using host::Blank;
  // Like Case, with the blank state the screen is in when the key arrives. The same key can blank
  // or unblank depending on it: B gives BlankBlack from Blank::None, Unblank from Blank::Black,
  // and BlankBlack again from Blank::White, where it changes the colour.
  struct BlankCase {
    const char* name;
    KeyPress press;
    KeyHost host;
    bool fullScreen;
    Blank blank;
    KeyAction action;
  };
  // Two rules are easy to break here. Escape in full screen must first bring back a blanked scene,
  // although the same press leaves full screen when nothing is blanked. F5 asks for
  // EnterFullScreen even when already there, so it is not a toggle like F11.
  const BlankCase cases[] = {
      {"tab", plain(Key::Tab), kDesktop, false, Blank::None, KeyAction::FocusNext},
      {"shift+tab", withShift(Key::Tab), kWindows, false, Blank::None, KeyAction::FocusPrevious},
      {"tab in the browser is the browser's", plain(Key::Tab), kBrowser, false, Blank::None,
       KeyAction::None},
      {"ctrl+tab", withCtrl(Key::Tab), kDesktop, false, Blank::None, KeyAction::None},
      {"alt+tab (the system's)", withAlt(Key::Tab), kWindows, false, Blank::None, KeyAction::None},
      {"F5 in a window", plain(Key::F5), kDesktop, false, Blank::None, KeyAction::EnterFullScreen},
      {"shift+F5 in a window", withShift(Key::F5), kWindows, false, Blank::None,
       KeyAction::EnterFullScreen},
      {"F5 in full screen stays", plain(Key::F5), kDesktop, true, Blank::None,
       KeyAction::EnterFullScreen},
      {"F5 in the browser reloads", plain(Key::F5), kBrowser, false, Blank::None, KeyAction::None},
      {"b", plain(Key::B), kDesktop, true, Blank::None, KeyAction::BlankBlack},
      {"period", plain(Key::Period), kWindows, false, Blank::None, KeyAction::BlankBlack},
      {"b again", plain(Key::B), kDesktop, true, Blank::Black, KeyAction::Unblank},
      {"b on white", plain(Key::B), kDesktop, true, Blank::White, KeyAction::BlankBlack},
      {"w", plain(Key::W), kBrowser, false, Blank::None, KeyAction::BlankWhite},
      {"comma again", plain(Key::Comma), kDesktop, false, Blank::White, KeyAction::Unblank},
      {"shift+b (a capital B)", withShift(Key::B), kDesktop, false, Blank::None,
       KeyAction::BlankBlack},
      {"ctrl+w (close, the system's)", withCtrl(Key::W), kDesktop, false, Blank::None,
       KeyAction::None},
      {"b held", repeated(Key::B), kDesktop, false, Blank::Black, KeyAction::None},
      {"Esc when blanked brings the scene back", plain(Key::Escape), kDesktop, true, Blank::Black,
       KeyAction::Unblank},
      {"Esc when blanked in the browser", plain(Key::Escape), kBrowser, false, Blank::White,
       KeyAction::Unblank},
      {"space when blanked still moves the scene", plain(Key::Space), kDesktop, true, Blank::Black,
       KeyAction::Activate},
  };
  for (const BlankCase& c : cases) {
    // Passes all four arguments, unlike the loop over kCases.
    EXPECT_EQ(host::keyAction(c.press, c.host, c.fullScreen, c.blank), c.action) << c.name;
  }
}

TEST(KeyActions, KeysByTheirPlatformNames) {
  // One key under both of its platform names, so each row checks two translations against the same
  // Key.
  struct Name {
    SDL_Keycode sdl;
    std::string dom;
    Key key;
  };
  // Some keys need two rows. SDL reports the same key code with or without Shift, while the DOM
  // name carries the typed letter, so SDLK_b stands beside both "b" and "B". The other way round,
  // the main and keypad Enter have two SDL codes but one DOM name.
  const Name names[] = {
      {SDLK_SPACE, " ", Key::Space},
      {SDLK_RETURN, "Enter", Key::Enter},
      {SDLK_KP_ENTER, "Enter", Key::Enter},
      {SDLK_PAGEDOWN, "PageDown", Key::PageDown},
      {SDLK_PAGEUP, "PageUp", Key::PageUp},
      {SDLK_LEFT, "ArrowLeft", Key::Left},
      {SDLK_RIGHT, "ArrowRight", Key::Right},
      {SDLK_UP, "ArrowUp", Key::Up},
      {SDLK_DOWN, "ArrowDown", Key::Down},
      {SDLK_F11, "F11", Key::F11},
      {SDLK_ESCAPE, "Escape", Key::Escape},
      {SDLK_F5, "F5", Key::F5},
      {SDLK_b, "b", Key::B},
      {SDLK_b, "B", Key::B},
      {SDLK_PERIOD, ".", Key::Period},
      {SDLK_w, "w", Key::W},
      {SDLK_w, "W", Key::W},
      {SDLK_COMMA, ",", Key::Comma},
      {SDLK_TAB, "Tab", Key::Tab},
      {SDLK_F6, "F6", Key::Other},
      {SDLK_UNKNOWN, "", Key::Other},
  };
  for (const Name& n : names) {
    EXPECT_EQ(host::keyOfSdl(n.sdl), n.key) << SDL_GetKeyName(n.sdl);
    EXPECT_EQ(host::keyOfDom(n.dom), n.key) << "'" << n.dom << "'";
  }
  // Kept out of the table because it has no SDL code of its own to pair with: the space bar's row
  // already ties SDLK_SPACE to " ".
  EXPECT_EQ(host::keyOfDom("Spacebar"), Key::Other) << "only the standard names";
}

TEST(KeyActions, ReadsSdlModifiersAndRepeats) {
  // The flags are checked through the action they cause, not one by one. Every row presses Enter
  // on Windows, where Alt toggles full screen, Ctrl or Super stops the key, and an unmodified
  // press activates, so a modifier that is misread changes the result.
  struct EnterDown {
    const char* name;
    Uint16 mod;
    Uint8 repeat;
    KeyAction onWindows;
  };
  // SDL keeps the lock keys in the same bit mask as the modifiers, so testing the mask for
  // non-zero would mistake Num Lock for a held modifier. Left and right keys have separate bits;
  // the two Alt rows check that either side counts.
  const EnterDown cases[] = {
      {"plain", KMOD_NONE, 0, KeyAction::Activate},
      {"num lock and caps lock on", KMOD_NUM | KMOD_CAPS, 0, KeyAction::Activate},
      {"right shift", KMOD_RSHIFT, 0, KeyAction::Activate},
      {"left ctrl", KMOD_LCTRL, 0, KeyAction::None},
      {"right alt", KMOD_RALT, 0, KeyAction::ToggleFullScreen},
      {"left alt", KMOD_LALT, 0, KeyAction::ToggleFullScreen},
      {"right super", KMOD_RGUI, 0, KeyAction::None},
      {"repeated", KMOD_NONE, 1, KeyAction::None},
  };
  for (const EnterDown& c : cases) {
    // The braces zero the whole event, so the fields not set below hold no leftover values.
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYDOWN;
    event.state = SDL_PRESSED;
    event.repeat = c.repeat;
    event.keysym.sym = SDLK_RETURN;
    event.keysym.scancode = SDL_SCANCODE_RETURN;
    event.keysym.mod = c.mod;
    // The full path from event to action: keyPressOf reads the key, modifiers and repeat, and
    // keyAction decides from them.
    EXPECT_EQ(host::keyAction(host::keyPressOf(event), KeyHost::WindowsDesktop, false), c.onWindows)
        << c.name;
  }
}

}  // namespace
