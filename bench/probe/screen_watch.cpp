#include "screen_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <stdexcept>

namespace probe {
namespace {

// A window can vanish between its event and the probe's question about it (SDL recreates a
// window to change how it is drawn); Xlib's default handler would end the probe for that.
int ignoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

struct ScreenWatch::Connection {
  Display* display = nullptr;
  ::Window root = 0;
  int damageEventBase = 0;
  Damage damage = 0;

  ~Connection() {
    if (!display) return;
    if (damage) XDamageDestroy(display, damage);
    XCloseDisplay(display);
  }
};

ScreenWatch::ScreenWatch() : x_(std::make_unique<Connection>()) {
  XSetErrorHandler(ignoreError);
  x_->display = XOpenDisplay(nullptr);
  if (!x_->display) throw std::runtime_error("cannot open the X display named by $DISPLAY");
  Display* display = x_->display;
  x_->root = DefaultRootWindow(display);
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XDamageQueryExtension(display, &x_->damageEventBase, &errorBase)) {
    throw std::runtime_error("the X server has no DAMAGE extension");
  }
  int eventBase = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    throw std::runtime_error("the X server has no XTEST extension");
  }
  // Damage on the root window reports drawing in every window on the screen. Raw rectangles,
  // one event per rectangle of each drawing operation, so none is merged with the next.
  x_->damage = XDamageCreate(display, x_->root, XDamageReportRawRectangles);
  XSelectInput(display, x_->root, SubstructureNotifyMask);
  XSync(display, False);
}

ScreenWatch::~ScreenWatch() = default;

bool ScreenWatch::pump(std::chrono::steady_clock::time_point deadline) {
  Display* display = x_->display;
  if (!XPending(display)) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
    if (!XPending(display)) return false;
  }
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == x_->damageEventBase + XDamageNotify) {
      // The last rectangle of an operation comes with `more` false.
      if (!reinterpret_cast<const XDamageNotifyEvent&>(event).more) ++drawings_;
    } else if (event.type == MapNotify && !event.xmap.override_redirect) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, event.xmap.window, &attributes)) {
        mapped_ = WindowBox{attributes.x, attributes.y, attributes.width, attributes.height};
        mappedId_ = event.xmap.window;
      }
    } else if (event.type == UnmapNotify && event.xunmap.window == mappedId_) {
      mapped_.reset();
    }
  }
  return true;
}

std::uint32_t ScreenWatch::colourAt(int x, int y) {
  XImage* image = XGetImage(x_->display, x_->root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return pixel;
}

void ScreenWatch::click(int x, int y) {
  Display* display = x_->display;
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  XFlush(display);
}

double ScreenWatch::refreshHz() {
  Display* display = x_->display;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, x_->root);
  if (!resources) return 0;
  double hz = 0;
  for (int c = 0; c < resources->ncrtc && hz == 0; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (!crtc) continue;
    for (int m = 0; m < resources->nmode; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      if (mode.id == crtc->mode && mode.hTotal && mode.vTotal) {
        hz = static_cast<double>(mode.dotClock) / (mode.hTotal * mode.vTotal);
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return hz;
}

}  // namespace probe
