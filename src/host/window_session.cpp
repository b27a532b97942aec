#include "host/window_session.h"

#include <SDL.h>

#include <string>

#include "host/display.h"
#include "pictures/asset_folder.h"
#include "sdl/handles.h"

namespace host {
namespace {

constexpr ui::PointerId kMouse{-1, 0};

ui::Button buttonOf(Uint8 button) {
  if (button == SDL_BUTTON_LEFT) return ui::Button::Primary;
  return button == SDL_BUTTON_MIDDLE ? ui::Button::Middle : ui::Button::Secondary;
}

}  // namespace

namespace {

// Where the program's pictures are, whatever the working directory.
std::string programAssetFolder() {
  const sdl::SdlStringPtr base(SDL_GetBasePath());
  return pictures::assetFolder(base ? base.get() : "");
}

}  // namespace

detail::ProgramFiles::ProgramFiles(std::ostream& stream)
    : pictureFiles(programAssetFolder()), streamReports(stream) {}

WindowSession::WindowSession(SDL_Window& window, WindowPixels& pixels, raster::ChannelOrder order,
                             ui::Shell shell, std::ostream& reports)
    : ProgramFiles(reports),
      Session(&pixels, order, pictureFiles, std::move(shell), streamReports),
      window_(window),
      pixels_(pixels) {
  std::vector<ui::Locale> preferred;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (const SDL_Locale* locale = locales; locale->language; ++locale) {
      preferred.push_back({locale->language, locale->country ? locale->country : ""});
    }
    SDL_free(locales);
  }
  tree().setPreferredLocales(std::move(preferred));
  readMetrics();
}

void WindowSession::handle(const SDL_Event& event) {
  const auto logical = [&](double x, double y) { return ui::Point{x / scale_, y / scale_}; };
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // Where SDL shows the pixels through a GPU texture, that texture's content is gone.
      tree().repaintAll();
      showAllLater();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events; their mouse copies would count them twice.
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const ui::Point at = logical(event.button.x, event.button.y);
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        tree().pointerDown(kMouse, at, buttonOf(event.button.button));
      } else if (event.button.button == SDL_BUTTON_LEFT) {
        tree().pointerUp(kMouse, at);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !event.motion.state) break;
      tree().pointerMove(kMouse, logical(event.motion.x, event.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      const ui::PointerId finger{event.tfinger.touchId, event.tfinger.fingerId};
      // Finger positions are fractions of the window.
      const ui::Size size = tree().metrics().size;
      const ui::Point at{event.tfinger.x * size.width, event.tfinger.y * size.height};
      if (event.type == SDL_FINGERDOWN) tree().pointerDown(finger, at);
      if (event.type == SDL_FINGERMOTION) tree().pointerMove(finger, at);
      if (event.type == SDL_FINGERUP) tree().pointerUp(finger, at);
      break;
    }
    default:
      break;
  }
}

void WindowSession::windowChanged(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) pixels_.sizeChanged();
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      setHidden(true);
      break;
    case SDL_WINDOWEVENT_SHOWN:
      // What it shows goes up with the window, and again when the window is exposed.
      setHidden(false);
      readMetrics();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      setHidden(false);
      [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
      // The screen lost what the window showed; the pixels still hold it.
      showAllLater();
      [[fallthrough]];
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      readMetrics();
      break;
    default:
      break;
  }
}

void WindowSession::readMetrics() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(&window_, &width, &height);
  scale_ = displayScale(SDL_GetWindowDisplayIndex(&window_));
  const ui::Size size{width / scale_, height / scale_};
  // The ratio the pixels really have, whatever scaled what.
  double ratio = scale_;
  if (const auto frame = pixels_.acquire(); frame && size.width > 0) {
    ratio = frame->pixels.width / size.width;
  }
  setMetrics(size, ratio);
}

}  // namespace host
