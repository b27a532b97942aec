// The least a Windows program does to show a window and sleep: no SDL, only user32's message
// loop. bench/wine-idle measures it beside pulley and the bare SDL window to tell Wine's own
// wake-ups from those of SDL or pulley.
//
// Usage: plain_win32_window.exe [track]
//   track: on its first mouse move into the window, ask for WM_MOUSELEAVE as SDL 2's window
//          procedure does (TrackMouseEvent with TME_LEAVE), and again after each leave.

#include <windows.h>

#include <cstring>

namespace {

bool askForLeave = false;
bool leaveAsked = false;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (askForLeave && !leaveAsked) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        leaveAsked = TrackMouseEvent(&track) != 0;
      }
      break;
    case WM_MOUSELEAVE:
      leaveAsked = false;
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
  askForLeave = std::strcmp(commandLine, "track") == 0;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = L"plain_win32_window";
  if (!RegisterClassW(&windowClass)) return 1;
  const HWND window =
      CreateWindowW(L"plain_win32_window", L"plain Win32 window", WS_OVERLAPPEDWINDOW,
                    CW_USEDEFAULT, CW_USEDEFAULT, 1280, 720, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
