/*
 * Follows one X server through its events and keeps counts of what was drawn. The constructor
 * subscribes to damage and to changes of top-level windows; after that, state changes only as
 * pump, handleQueued or syncWhileHeld pass events to handle, so the counts are only as fresh as
 * the last such call. A window being mapped or resized restarts the coverage, and each damage
 * rectangle adds to it. Screen contents, by contrast, are asked of the server at the moment of the
 * call.
 */
#include "screen_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <algorithm>
#include <stdexcept>

namespace probe {
namespace {

// The rectangles of one present reach the server back to back; the frames of a motion come a
// refresh period (8 ms or more) apart. In the server's own milliseconds.
constexpr unsigned long kFrameGapMs = 4;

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

  // Runs even when the ScreenWatch constructor throws halfway, since the member already exists by
  // then; hence the checks for what was not yet opened. The damage object needs the display, so it
  // goes first.
  ~Connection() {
    if (!display) return;
    if (damage) XDamageDestroy(display, damage);
    XCloseDisplay(display);
  }
};

ScreenWatch::ScreenWatch() : x_(std::make_unique<Connection>()) {
  // The handler holds for the whole process, not for this connection alone.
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
  // Waits until the server has carried out the requests above, so drawing done after the
  // constructor returns is reported.
  XSync(display, False);
}

ScreenWatch::~ScreenWatch() {
  // Must come before the connection is destroyed with the members, as releasing still uses the
  // display.
  if (held_) releaseServer();
}

bool ScreenWatch::pump(Clock::time_point deadline) {
  Display* display = x_->display;
  // Asked before poll, because events Xlib has already read into its queue no longer make the
  // socket readable.
  if (!XPending(display)) {
    // Rounded up, so that 0.3 ms left waits 1 ms; rounded down it would be 0 and return before the
    // deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
    // The socket can become readable for something other than a complete event.
    if (!XPending(display)) return false;
  }
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    handle(event);
  }
  return true;
}

void ScreenWatch::handleQueued() {
  Display* display = x_->display;
  while (XEventsQueued(display, QueuedAlready)) {
    XEvent event;
    XNextEvent(display, &event);
    handle(event);
  }
}

void ScreenWatch::handle(const XEvent& event) {
  Display* display = x_->display;
  if (event.type == x_->damageEventBase + XDamageNotify) {
    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
    if (holdPending_ && !damage.more) {
      // First of all, so that as little as can be is drawn after it meanwhile.
      XGrabServer(display);
      // Xlib only buffers the grab; without the flush it would not reach the server yet.
      XFlush(display);
      holdPending_ = false;
      held_ = true;
    }
    if (mapped_) {
      // Damage comes in root coordinates and coverage counts from the window's corner: with the
      // window at x 100, damage at x 120 is column 20. Each rectangle is added, also those before
      // the last of an operation.
      coverage_.add(damage.area.x - mapped_->x, damage.area.y - mapped_->y, damage.area.width,
                    damage.area.height);
    }
    // The last rectangle of an operation comes with `more` false.
    if (damage.more) return;
    // Times of 1000, 1002, 1005 and 1013 ms make two frames: the gaps of 2 and 3 stay within the
    // limit, the gap of 8 does not.
    if (drawings_ == 0 || damage.timestamp - lastServerTime_ > kFrameGapMs) ++frames_;
    ++drawings_;
    lastServerTime_ = damage.timestamp;
    lastDrawingAt_ = Clock::now();
    if (firstDrawingPending_ && mapped_) {
      firstDrawingPending_ = false;
      // Taken at the operation's last rectangle, so a first drawing made of several pieces is
      // judged as a whole.
      firstCovered_ = coverage_.complete();
    }
  } else if (event.type == MapNotify && !event.xmap.override_redirect) {
    XWindowAttributes attributes;
    // Fails when the window is already gone again; the state then stays as it was.
    if (XGetWindowAttributes(display, event.xmap.window, &attributes)) {
      mapped_ = WindowBox{attributes.x, attributes.y, attributes.width, attributes.height};
      mappedId_ = event.xmap.window;
      drawingsAtResize_ = drawings_;
      coverage_.reset(attributes.width, attributes.height);
      firstDrawingPending_ = true;
      firstCovered_.reset();
      // Arming is used up by one window: a later one is held only if asked for again.
      holdPending_ = holdArmed_;
      holdArmed_ = false;
    }
  } else if (event.type == ConfigureNotify && event.xconfigure.window == mappedId_ && mapped_) {
    const XConfigureEvent& configure = event.xconfigure;
    // A mere move keeps the coverage, which is relative to the window; only a new size makes the
    // earlier drawings worthless.
    if (configure.width != mapped_->width || configure.height != mapped_->height) {
      drawingsAtResize_ = drawings_;
      coverage_.reset(configure.width, configure.height);
    }
    mapped_ = WindowBox{configure.x, configure.y, configure.width, configure.height};
  } else if (event.type == UnmapNotify && event.xunmap.window == mappedId_) {
    mapped_.reset();
    firstDrawingPending_ = false;
  }
}

void ScreenWatch::syncWhileHeld() {
  // The round trip brings all events sent before the reply into Xlib's queue, so handling the
  // queue alone is enough afterwards.
  XSync(x_->display, False);
  handleQueued();
}

void ScreenWatch::releaseServer() {
  XUngrabServer(x_->display);
  XFlush(x_->display);
  held_ = false;
}

std::optional<bool> ScreenWatch::firstDrawingCoveredWindow() const {
  return firstCovered_;
}

std::uint32_t ScreenWatch::colourAt(int x, int y) {
  const std::vector<std::uint32_t> pixel = rowAt(x, y, 1);
  // 0 stands for black as well as for a point that could not be read; rowAt tells the two apart.
  return pixel.empty() ? 0 : pixel.front();
}

std::vector<std::uint32_t> ScreenWatch::rowAt(int x, int y, int width) {
  std::vector<std::uint32_t> colours;
  if (width <= 0) return colours;
  // Reading from the root window includes the windows shown on it. A row reaching off the screen
  // is an X error, which the handler ignores, and gives null.
  XImage* image =
      XGetImage(x_->display, x_->root, x, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
  if (!image) return colours;
  colours.reserve(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    colours.push_back(static_cast<std::uint32_t>(XGetPixel(image, i, 0) & 0xFFFFFF));
  }
  XDestroyImage(image);
  return colours;
}

void ScreenWatch::click(int x, int y) {
  Display* display = x_->display;
  // The pointer moves first, because the button events carry no position and land wherever it is.
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  XFlush(display);
}

void ScreenWatch::moveResizeWindow(WindowBox box) {
  // Zero until a first window has been mapped.
  if (!mappedId_) return;
  XMoveResizeWindow(x_->display, mappedId_, box.x, box.y, static_cast<unsigned>(box.width),
                    static_cast<unsigned>(box.height));
  XFlush(x_->display);
}

int ScreenWatch::screenWidth() const {
  return DisplayWidth(x_->display, DefaultScreen(x_->display));
}

int ScreenWatch::screenHeight() const {
  return DisplayHeight(x_->display, DefaultScreen(x_->display));
}

double ScreenWatch::refreshHz() {
  Display* display = x_->display;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, x_->root);
  if (!resources) return 0;
  double hz = 0;
  // Stops at the first controller with a usable mode; one that is switched off has mode 0, which
  // matches no entry.
  for (int c = 0; c < resources->ncrtc && hz == 0; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (!crtc) continue;
    for (int m = 0; m < resources->nmode; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      if (mode.id == crtc->mode && mode.hTotal && mode.vTotal) {
        // Pixels per second over pixels per frame, blanking included: 148500000 / (2200 * 1125) is
        // 60 Hz.
        hz = static_cast<double>(mode.dotClock) / (mode.hTotal * mode.vTotal);
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return hz;
}

}  // namespace probe
