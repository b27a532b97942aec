// A test tool, run under Wine beside pulley. With no argument it prints where pulley's window
// is in device pixels, frame included, and the work area of its monitor (the screen without
// the taskbar):
//   window LEFT TOP RIGHT BOTTOM client LEFT TOP RIGHT BOTTOM work LEFT TOP RIGHT BOTTOM dpi N
// X11 cannot tell this: without a window manager nobody draws Windows' frame there, yet Windows
// places it on the screen. With the argument "close" it asks the window to close, as its close
// button does. Either way it exits with status 1 while no such window is shown.

// Windows 10's API (SetProcessDpiAwarenessContext, GetDpiForWindow).
#define WINVER 0x0A00
#define _WIN32_WINNT 0x0A00
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "shown_window.h"

namespace {}  // namespace

int main(int argc, char** argv) {
  // Device pixels, as the program sees them itself.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  HWND window = probe::shownWindow();
  if (!window) return 1;
  if (argc > 1 && std::strcmp(argv[1], "close") == 0) {
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  std::printf("window %ld %ld %ld %ld client %ld %ld %ld %ld work %ld %ld %ld %ld dpi %u\n",
              outer.left, outer.top, outer.right, outer.bottom, client.left, client.top,
              client.right, client.bottom, work.left, work.top, work.right, work.bottom,
              GetDpiForWindow(window));
  return 0;
}
