// The desktop host: host::Binding for SDL's window on X11 and Windows (and wherever else SDL
// runs), and on Linux the choice of the Wayland host instead (host/wayland/) where a compositor
// answers.
// Implements: SDL's start-up and hints, the first window, a loop asleep in the event queue
// while nothing moves and, while something does, awake only when it will next look different;
// window changes drawn at once from an event watch (Windows does not read the queue while the
// user drags an edge); full screen, presenter keys and the pointer's hiding; frame pacing;
// Windows' high-contrast colours for the focus ring.
// Does not: use a GPU context (the pixels are painted in memory, see host/pixels/); speak to
// screen readers itself (SDL 2 has no accessibility support: host/accessibility/ does, through
// the bridge it hands the page's items to).

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/accessibility/bridge.h"
#include "host/binding.h"
#include "host/clock.h"
#include "host/desktop/first_window.h"
#include "host/desktop/frame_pacer.h"
#include "host/desktop/presenting.h"
#include "host/desktop/system_colors.h"
#include "host/display.h"
#include "host/pixels/window_pixels.h"
#include "host/window_session.h"
#if PULLEY_WAYLAND_HOST
#include "host/desktop/window_place.h"
#include "host/wayland/host_choice.h"
#include "host/wayland/wayland_host.h"
#endif

namespace host {
namespace {

void setHints() {
  // Windows: be per-monitor DPI aware, so nothing is blurred by the system's bitmap scaling.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // ...but keep SDL's window coordinates in pixels: its window surface is sized in those
  // coordinates, so in points it would cover only part of a window at a scale above 100 %.
  // The display's scale is applied here instead (displayScale).
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "0");
  // Mouse clicks must not come back a second time as synthesized touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A desktop illustration should neither keep the screen awake nor switch the desktop's
  // compositor off (SDL's defaults, meant for games).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // No text is typed here, so Xlib need not read the user's Compose table, which it parses
  // whole when SDL opens the X input method: two thirds of SDL's start-up.
  SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
}

// Call once SDL's video is up and before the window's pixels are first asked for.
void drawWithoutGpu() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Where the platform shows a window's pixels with plain drawing calls (X11 shared memory, a
  // GDI blit), SDL would still put a GPU renderer in between by default; that costs a driver's
  // start-up and tens of megabytes for pixels that are painted in memory anyway. Elsewhere
  // (Wayland, say) that renderer is the only way, so it stays. SDL_FRAMEBUFFER_ACCELERATION=1
  // in the environment still forces it.
  if (driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0)) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
}

class DesktopLoop {
 public:
  DesktopLoop(SDL_Window& window, WindowSession& session, SharedPage& shared,
              AccessibilityBridge* bridge)
      : window_(window),
        session_(session),
        news_(shared, bridge),
        presenting_(window, session),
        pacer_(refreshRate(window)) {
    SDL_AddEventWatch(&DesktopLoop::watch, this);
  }
  ~DesktopLoop() { SDL_DelEventWatch(&DesktopLoop::watch, this); }
  DesktopLoop(const DesktopLoop&) = delete;
  DesktopLoop& operator=(const DesktopLoop&) = delete;

  int run() {
    session_.tree().setSystemFocusColors(systemFocusColors());
    // The first frame is painted before the window is shown, so no blank window flashes up;
    // showing it puts those pixels on the screen.
    draw(clockNow());
    SDL_ShowWindow(&window_);
    session_.showAll();
    while (!session_.quitRequested()) {
      waitForWork();
      const auto when = frameTime();
      const ui::Seconds now = clockNow();
      // Woken within a millisecond of the time (the wait counts whole milliseconds): the frame
      // is drawn for that time.
      if (!session_.quitRequested() && when && *when <= now + kEarly) draw(std::max(now, *when));
    }
    return 0;
  }

 private:
  static constexpr ui::Seconds kEarly{0.001};

  // When the next frame is to be drawn: when the session wants it (see FramePacer for how
  // close to the last); never while nothing changes.
  std::optional<ui::Seconds> frameTime() const {
    const auto due = session_.nextFrameAt();
    if (!due) return std::nullopt;
    return std::max(*due, pacer_.earliestNext());
  }

  void draw(ui::Seconds now) {
    session_.drawFrame(now);
    pacer_.frameDrawn(now);
    tellBridge();
  }

  // Hands what changed for assistive technology to the bridge, if one is open; the items'
  // boxes in the window's pixels.
  void tellBridge() {
    const double scale = session_.windowScale();
    ui::Tree& tree = session_.tree();
    news_.tell(tree.takeAccessibilityNews(), tree.accessibleItems(), tree.pageDescription(),
               tree.locale(), [scale](ui::Rect box) { return ui::toPixels(box, scale); });
  }

  // Sleeps in the event queue until an event arrives, the next frame is due or the pointer is
  // due to hide.
  void waitForWork() {
    SDL_Event event;
    int got = 0;
    const ui::Seconds now = clockNow();
    std::optional<ui::Seconds> wakeAt = presenting_.update(now);
    if (const auto frameAt = frameTime()) {
      wakeAt = wakeAt ? std::min(*wakeAt, *frameAt) : *frameAt;
    }
    if (wakeAt) {
      const int waitMs = static_cast<int>((*wakeAt - now).count() * 1000);
      got = waitMs > 0 ? SDL_WaitEventTimeout(&event, waitMs) : SDL_PollEvent(&event);
    } else {
      got = SDL_WaitEvent(&event);
    }
    if (!got) return;
    dispatch(event);
    while (!session_.quitRequested() && SDL_PollEvent(&event)) dispatch(event);
  }

  void dispatch(const SDL_Event& event) {
    if (const auto request = bridgeRequestOf(event)) {
      // A screen reader's press is a tap; its focus shows the ring, as the keyboard's does.
      if (request->first == BridgeRequest::Press) session_.tree().activateItem(request->second);
      if (request->first == BridgeRequest::Focus) {
        session_.tree().setFocus(request->second, true);
      }
      return;
    }
    presenting_.handle(event, clockNow());
    session_.handle(event);
  }

  // Called by SDL as each event is queued. On Windows the queue is not read while the user
  // drags the window's edge, so window changes are handled and drawn from here, at once.
  static int SDLCALL watch(void* self, SDL_Event* event) {
    auto& loop = *static_cast<DesktopLoop*>(self);
    if (event->type != SDL_WINDOWEVENT ||
        SDL_GetWindowFromID(event->window.windowID) != &loop.window_) {
      return 1;
    }
    if (event->window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
      loop.pacer_.setRefreshRate(refreshRate(loop.window_));
    }
    // A change of the system's contrast setting comes to no SDL event; it is looked at again
    // whenever the window comes back to the front.
    if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
      loop.session_.tree().setSystemFocusColors(systemFocusColors());
    }
    loop.session_.windowChanged(event->window);
    if (loop.session_.wantsFrame()) loop.draw(clockNow());
    return 1;
  }

  SDL_Window& window_;
  WindowSession& session_;
  BridgeNews news_;
  Presenting presenting_;
  FramePacer pacer_;
};

int fail(const char* what) {
  std::cerr << "pulley: " << what << ": " << SDL_GetError() << '\n';
  return 1;
}

#if PULLEY_WAYLAND_HOST
// The window's host when it goes to a Wayland compositor rather than through SDL.
std::unique_ptr<WaylandHost> waylandHost;
// Why the Wayland host, asked for by name, could not be had.
std::optional<std::string> waylandRefusal;

// Connects to the compositor the environment names, if the window is to go there; true when
// it goes there (or was asked to and cannot, which run() then reports). Where a compositor
// was only tried, SDL is kept to X11 after it: its own Wayland support draws through GL.
bool openWayland() {
  const WaylandWish wish = waylandWish(processHostEnvironment());
  if (wish == WaylandWish::No) return false;
  std::string why;
  waylandHost = WaylandHost::connect(why);
  if (waylandHost) return true;
  if (wish == WaylandWish::Insist) {
    waylandRefusal = why.empty() ? "no Wayland compositor answers" : why;
    return true;
  }
  if (!why.empty()) std::cerr << "pulley: Wayland: " << why << "; using X11 instead\n";
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return false;
}
#endif

}  // namespace

Binding::Binding() {
#if PULLEY_WAYLAND_HOST
  if (openWayland()) return;
#endif
  SDL_SetMainReady();
  setHints();
  ok_ = SDL_Init(SDL_INIT_VIDEO) == 0;
}

Binding::~Binding() {
#if PULLEY_WAYLAND_HOST
  waylandHost.reset();
#endif
  if (ok_) SDL_Quit();
}

int Binding::run(ui::Shell shell) {
#if PULLEY_WAYLAND_HOST
  if (waylandHost) {
    // Placed as on X11 where the compositor tells how much room a window has: 1280 x 720 where
    // that fits, else the largest 16:9 page that does.
    return waylandHost->run(std::move(shell), [](std::optional<ui::PixelSize> room, int bar) {
      if (!room) return ui::PixelSize{kPreferredWindowWidth, kPreferredWindowHeight};
      const DesktopRect place = firstWindowPlace({0, 0, room->width, room->height}, {bar, 0, 0, 0});
      return ui::PixelSize{place.width, place.height};
    });
  }
  if (waylandRefusal) {
    std::cerr << "pulley: cannot open the display: " << *waylandRefusal << '\n';
    return 1;
  }
#endif
  if (!ok_) return fail("cannot open the display");
  drawWithoutGpu();
  const sdl::WindowPtr window = createFirstWindow(
      kDisplayName, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return fail("cannot create the window");
  const std::unique_ptr<WindowPixels> pixels = windowPixelsOf(*window);
  const auto first = pixels->acquire();
  if (!first) return fail("cannot draw in the window");
  WindowSession session(*window, *pixels, first->order, std::move(shell), std::cerr);
  registerBridgeRequests();
  SharedPage shared;
  const std::unique_ptr<AccessibilityBridge> bridge =
      openAccessibilityBridge(*window, shared, std::cerr);
  DesktopLoop loop(*window, session, shared, bridge.get());
  return loop.run();
}

}  // namespace host
