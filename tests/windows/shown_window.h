#pragma once

// Finds the program's shown window, as the probes that run beside it under Wine need it.

#include <windows.h>

namespace probe {

// SDL registers its windows under this class name.
inline constexpr wchar_t kWindowClass[] = L"SDL_app";

inline BOOL CALLBACK findShown(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (!IsWindowVisible(window) || lstrcmpW(name, kWindowClass) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The first shown window of the program's class; null when there is none.
inline HWND shownWindow() {
  HWND window = nullptr;
  EnumWindows(findShown, reinterpret_cast<LPARAM>(&window));
  return window;
}

}  // namespace probe
