#include "host/x11_desktop_scale.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/desktop_scale.h"

namespace host {
namespace {

// Far more than any desktop's resource database; a larger one is read this far.
constexpr long kMostResourceWords = 1L << 18;

struct Followed {
  Display* display = nullptr;
  ::Window root = 0;
  Uint32 windowId = 0;
  double scale = 1;
  SDL_EventFilter chained = nullptr;
  void* chainedData = nullptr;
};
Followed followed;

double readScale(Display* display, ::Window root) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  std::string_view text;
  if (XGetWindowProperty(display, root, XA_RESOURCE_MANAGER, 0, kMostResourceWords, False,
                         XA_STRING, &type, &format, &items, &left, &data) == Success &&
      data && type == XA_STRING && format == 8) {
    text = {reinterpret_cast<const char*>(data), items};
  }
  const char* gdk = std::getenv("GDK_SCALE");
  const double scale =
      desktopScale(text, gdk ? std::optional<std::string_view>(gdk) : std::nullopt);
  if (data) XFree(data);
  return scale;
}

// SDL hands X's own events to a filter as SDL_SYSWMEVENTs; they are looked at here and never
// queued, so the loop is not woken by events it has no use for.
int SDLCALL filter(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) {
    return followed.chained ? followed.chained(followed.chainedData, event) : 1;
  }
  const SDL_SysWMmsg* message = event->syswm.msg;
  if (!message || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& x = message->msg.x11.event;
  if (x.type != PropertyNotify || x.xproperty.window != followed.root ||
      x.xproperty.atom != XA_RESOURCE_MANAGER) {
    return 0;
  }
  const double scale = readScale(followed.display, followed.root);
  if (scale == followed.scale) return 0;
  followed.scale = scale;
  SDL_Window* window = SDL_GetWindowFromID(followed.windowId);
  if (!window) return 0;
  // SDL has no event for a changed scale; DISPLAY_CHANGED is the one after which a window
  // session reads its display's scale again.
  SDL_Event changed{};
  changed.type = SDL_WINDOWEVENT;
  changed.window.windowID = followed.windowId;
  changed.window.event = SDL_WINDOWEVENT_DISPLAY_CHANGED;
  changed.window.data1 = SDL_GetWindowDisplayIndex(window);
  SDL_PushEvent(&changed);
  return 0;
}

}  // namespace

double x11DesktopScale() {
  return followed.scale;
}

void followX11DesktopScale(SDL_Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (followed.display || !SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = info.info.x11.display;
  const ::Window root = DefaultRootWindow(display);
  // Added to whatever SDL itself asked of the root window.
  XWindowAttributes attributes{};
  const long mask =
      XGetWindowAttributes(display, root, &attributes) ? attributes.your_event_mask : 0;
  XSelectInput(display, root, mask | PropertyChangeMask);
  followed = {display, root, SDL_GetWindowID(&window), readScale(display, root)};
  SDL_GetEventFilter(&followed.chained, &followed.chainedData);
  SDL_SetEventFilter(&filter, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

}  // namespace host
