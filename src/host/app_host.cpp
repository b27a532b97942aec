#include "host/app_host.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/first_window.h"
#include "host/frame_pacer.h"
#include "host/sdl_canvas.h"
#include "host/sdl_handles.h"
#include "ui/tree.h"

namespace host {
namespace {

constexpr double kFallbackRefreshHz = 60;

void setHints() {
  // Stretched pictures are filtered linearly instead of with blocky nearest-neighbour.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Windows: be per-monitor DPI aware and keep window sizes in points (logical pixels), so a
  // size means the same at every display scale and the window is drawn sharp at each.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
  // Mouse clicks must not come back a second time as synthesized touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A desktop illustration should neither keep the screen awake nor switch the desktop's
  // compositor off (SDL's defaults, meant for games).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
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

double refreshRate(SDL_Window& window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(&window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return kFallbackRefreshHz;
}

RendererPtr createRenderer(SDL_Window& window) {
  if (SDL_Renderer* renderer =
          SDL_CreateRenderer(&window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
    return RendererPtr(renderer);
  }
  return RendererPtr(SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE));
}

class Host {
 public:
  Host(SDL_Window& window, SDL_Renderer& renderer, ui::Shell shell)
      : window_(window),
        renderer_(renderer),
        canvas_(renderer, assetRoot()),
        tree_(std::move(shell), canvas_, std::cerr),
        pacer_(refreshRate(window)) {
    readMetrics();
    SDL_AddEventWatch(&Host::watch, this);
  }
  ~Host() { SDL_DelEventWatch(&Host::watch, this); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  int run() {
    // The window stays hidden until its first frame is drawn, so nothing blank flashes up.
    drawFrame();
    const long drawnBeforeShowing = framesDrawn_;
    SDL_ShowWindow(&window_);
    // Showing the window usually draws it already, from the event watch; a second frame at once
    // would show the same page again at the cost of a whole frame.
    if (framesDrawn_ == drawnBeforeShowing) drawFrame();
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

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        canvas_.reloadTextures();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Touches arrive as finger events; their mouse copies would count them twice.
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        const ui::Point at{static_cast<double>(event.button.x),
                           static_cast<double>(event.button.y)};
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          tree_.pointerDown(kMouse, at, buttonOf(event.button.button));
        } else if (event.button.button == SDL_BUTTON_LEFT) {
          tree_.pointerUp(kMouse, at);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !event.motion.state) break;
        tree_.pointerMove(
            kMouse, {static_cast<double>(event.motion.x), static_cast<double>(event.motion.y)});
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
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN:
        host.minimized_ = false;
        [[fallthrough]];
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_EXPOSED:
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
    int pixelWidth = 0;
    int pixelHeight = 0;
    if (SDL_GetRendererOutputSize(&renderer_, &pixelWidth, &pixelHeight) != 0) {
      pixelWidth = width;
      pixelHeight = height;
    }
    const double scaleX = width > 0 ? static_cast<double>(pixelWidth) / width : 1.0;
    const double scaleY = height > 0 ? static_cast<double>(pixelHeight) / height : 1.0;
    canvas_.setScale(scaleX, scaleY);
    tree_.setMetrics({{static_cast<double>(width), static_cast<double>(height)}, 0, scaleX});
  }

  void drawFrame() {
    // A present may pump window messages on some platforms, which would call back into here.
    if (drawing_) return;
    drawing_ = true;
    const ui::Seconds now = clockNow();
    canvas_.clear(tree_.theme().pageBackground);
    tree_.frame(now, canvas_);
    const ui::Seconds beforePresent = clockNow();
    SDL_RenderPresent(&renderer_);
    pacer_.frameDrawn(now, clockNow() - beforePresent);
    ++framesDrawn_;
    drawing_ = false;
  }

  static constexpr ui::PointerId kMouse{-1, 0};

  SDL_Window& window_;
  SDL_Renderer& renderer_;
  SdlCanvas canvas_;
  ui::Tree tree_;
  FramePacer pacer_;
  bool minimized_ = false;
  bool quit_ = false;
  bool drawing_ = false;
  long framesDrawn_ = 0;
};

// Brings SDL and its PNG decoder up, and down again when the run ends.
class SdlSession {
 public:
  SdlSession() {
    SDL_SetMainReady();
    setHints();
    ok_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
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
  const WindowPtr window = createFirstWindow(
      shell.title.c_str(), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return fail("cannot create the window");
  const RendererPtr renderer = createRenderer(*window);
  if (!renderer) return fail("cannot draw in the window");
  Host host(*window, *renderer, std::move(shell));
  return host.run();
}

}  // namespace host
