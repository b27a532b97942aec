#include "host/app_host.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/display.h"
#include "host/first_window.h"
#include "host/frame_pacer.h"
#include "host/picture_store.h"
#include "host/sdl_handles.h"
#include "host/window_pixels.h"
#include "raster/pixel_canvas.h"
#include "ui/tree.h"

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

// Call once SDL's video is up and before the first window surface is asked for.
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

std::string assetRoot() {
  // Pictures are found from the executable, whatever the working directory: in assets/ beside
  // it (the build tree, the unzipped Windows folder), else in the share/pulley/assets/ of an
  // installed bin/pulley (the Linux packages).
  const SdlStringPtr base(SDL_GetBasePath());
  if (!base) return std::string();
  const std::string beside(base.get());
  const std::string installed = beside + "../share/pulley/";
  const auto hasAssets = [](const std::string& root) {
    // SDL's path is UTF-8; as char8_t it stays UTF-8 on Windows too, where a char path would
    // be read in the ANSI code page.
    const std::u8string folder(root.begin(), root.end());
    std::error_code error;
    return std::filesystem::is_directory(folder + u8"assets", error);
  };
  // With neither, the pictures' load errors name the place beside the executable.
  return hasAssets(beside) || !hasAssets(installed) ? beside : installed;
}

ui::Seconds clockNow() {
  static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  return ui::Seconds{static_cast<double>(SDL_GetPerformanceCounter()) / frequency};
}

class Host {
 public:
  Host(SDL_Window& window, WindowPixels& pixels, raster::ChannelOrder order, ui::Shell shell)
      : window_(window),
        pixels_(pixels),
        pictures_(assetRoot(), order, std::cerr),
        tree_(std::move(shell), pictures_, std::cerr),
        pacer_(refreshRate(window)) {
    readMetrics();
    SDL_AddEventWatch(&Host::watch, this);
  }
  ~Host() { SDL_DelEventWatch(&Host::watch, this); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  int run() {
    // The first frame is painted before the window is shown, so no blank window flashes up;
    // showing it puts those pixels on the screen.
    drawFrame();
    SDL_ShowWindow(&window_);
    showAll();
    while (!quit_) {
      waitForWork();
      if (!quit_ && canDraw() && tree_.needsFrame() &&
          pacer_.waitBefore(clockNow()) <= ui::Seconds{0}) {
        drawFrame();
      }
    }
    return 0;
  }

 private:
  bool canDraw() const { return !minimized_; }

  // Sleeps in the event queue until an event arrives or the next motion frame is due.
  void waitForWork() {
    SDL_Event event;
    int got = 0;
    if (!canDraw() || !tree_.needsFrame()) {
      got = SDL_WaitEvent(&event);
    } else {
      const ui::Seconds wait = pacer_.waitBefore(clockNow());
      const int waitMs = static_cast<int>(std::ceil(wait.count() * 1000));
      got = waitMs > 0 ? SDL_WaitEventTimeout(&event, waitMs) : SDL_PollEvent(&event);
    }
    if (!got) return;
    handle(event);
    while (!quit_ && SDL_PollEvent(&event)) handle(event);
  }

  ui::Point logical(double x, double y) const { return {x / scale_, y / scale_}; }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // Where SDL shows the surface through a GPU texture, that texture's pixels are gone.
        tree_.repaintAll();
        showAll_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Touches arrive as finger events; their mouse copies would count them twice.
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        const ui::Point at = logical(event.button.x, event.button.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          tree_.pointerDown(kMouse, at, buttonOf(event.button.button));
        } else if (event.button.button == SDL_BUTTON_LEFT) {
          tree_.pointerUp(kMouse, at);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !event.motion.state) break;
        tree_.pointerMove(kMouse, logical(event.motion.x, event.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const ui::PointerId finger{event.tfinger.touchId, event.tfinger.fingerId};
        // Finger positions are fractions of the window.
        const ui::Size size = tree_.metrics().size;
        const ui::Point at{event.tfinger.x * size.width, event.tfinger.y * size.height};
        if (event.type == SDL_FINGERDOWN) tree_.pointerDown(finger, at);
        if (event.type == SDL_FINGERMOTION) tree_.pointerMove(finger, at);
        if (event.type == SDL_FINGERUP) tree_.pointerUp(finger, at);
        break;
      }
      default:
        break;
    }
  }

  static ui::Button buttonOf(Uint8 button) {
    if (button == SDL_BUTTON_LEFT) return ui::Button::Primary;
    return button == SDL_BUTTON_MIDDLE ? ui::Button::Middle : ui::Button::Secondary;
  }

  // Called by SDL as each event is queued. On Windows the queue is not read while the user
  // drags the window's edge, so window changes are handled and drawn from here, at once.
  static int SDLCALL watch(void* self, SDL_Event* event) {
    auto& host = *static_cast<Host*>(self);
    if (event->type != SDL_WINDOWEVENT ||
        SDL_GetWindowFromID(event->window.windowID) != &host.window_) {
      return 1;
    }
    switch (event->window.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
        host.minimized_ = true;
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        host.pacer_.setRefreshRate(refreshRate(host.window_));
        host.readMetrics();
        if (host.canDraw()) host.drawFrame();
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN:
        host.minimized_ = false;
        [[fallthrough]];
      case SDL_WINDOWEVENT_EXPOSED:
        // The screen lost what the window showed; the surface still holds it.
        host.showAll_ = true;
        [[fallthrough]];
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        host.readMetrics();
        if (host.canDraw()) host.drawFrame();
        break;
      default:
        break;
    }
    return 1;
  }

  void readMetrics() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(&window_, &width, &height);
    scale_ = displayScale(SDL_GetWindowDisplayIndex(&window_));
    const ui::Size size{width / scale_, height / scale_};
    // The ratio the surface really has, whatever scaled what.
    double ratio = scale_;
    if (const auto frame = pixels_.acquire(); frame && size.width > 0) {
      ratio = frame->pixels.width / size.width;
    }
    tree_.setMetrics({size, 0, ratio});
    pictures_.setPixelRatio(ratio);
  }

  void showAll() {
    pixels_.presentAll();
    showAll_ = false;
  }

  void drawFrame() {
    // A present may pump window messages on some platforms, which would call back into here.
    if (drawing_) return;
    drawing_ = true;
    if (const auto frame = pixels_.acquire()) {
      if (frame->fresh) {
        tree_.repaintAll();
        showAll_ = true;
      }
      raster::PixelCanvas canvas(frame->pixels, frame->order, pictures_);
      const ui::Seconds now = clockNow();
      const std::vector<ui::PixelRect>& painted = tree_.frame(now, canvas);
      if (showAll_) {
        showAll();
      } else {
        pixels_.present(painted);
      }
      pacer_.frameDrawn(now);
    }
    drawing_ = false;
  }

  static constexpr ui::PointerId kMouse{-1, 0};

  SDL_Window& window_;
  WindowPixels& pixels_;
  PictureStore pictures_;
  ui::Tree tree_;
  FramePacer pacer_;
  double scale_ = 1;
  bool minimized_ = false;
  bool quit_ = false;
  bool drawing_ = false;
  bool showAll_ = false;
};

// Brings SDL and its PNG decoder up, and down again when the run ends.
class SdlSession {
 public:
  SdlSession() {
    SDL_SetMainReady();
    setHints();
    ok_ = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (ok_) IMG_Init(IMG_INIT_PNG);
  }
  ~SdlSession() {
    if (!ok_) return;
    IMG_Quit();
    SDL_Quit();
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

int fail(const char* what) {
  std::cerr << "pulley: " << what << ": " << SDL_GetError() << '\n';
  return 1;
}

}  // namespace

int runApplication(ui::Shell shell) {
  SdlSession session;
  if (!session.ok()) return fail("cannot open the display");
  drawWithoutGpu();
  const WindowPtr window = createFirstWindow(
      shell.title.c_str(), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return fail("cannot create the window");
  const std::unique_ptr<WindowPixels> pixels = windowPixelsOf(*window);
  const auto first = pixels->acquire();
  if (!first) return fail("cannot draw in the window");
  Host host(*window, *pixels, first->order, std::move(shell));
  return host.run();
}

}  // namespace host
