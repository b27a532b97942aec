#include "host/window_session.h"

#include <SDL.h>

#include <string>

#include "host/display.h"
#include "pictures/asset_folder.h"
#include "raster/pixel_canvas.h"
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

WindowSession::WindowSession(SDL_Window& window, WindowPixels& pixels, raster::ChannelOrder order,
                             ui::Shell shell, std::ostream& reports)
    : window_(window),
      pixels_(pixels),
      pictures_(programAssetFolder(), order, reports),
      tree_(std::move(shell), pictures_, reports) {
  std::vector<ui::Locale> preferred;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (const SDL_Locale* locale = locales; locale->language; ++locale) {
      preferred.push_back({locale->language, locale->country ? locale->country : ""});
    }
    SDL_free(locales);
  }
  tree_.setPreferredLocales(std::move(preferred));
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

bool WindowSession::act(KeyAction action) {
  // What a blanked screen shows, as a projector shows nothing or a lit page.
  constexpr ui::Color kBlack = 0xFF000000;
  constexpr ui::Color kWhite = 0xFFFFFFFF;
  switch (action) {
    case KeyAction::Activate:
      tree_.activate();
      return true;
    case KeyAction::FocusNext:
      tree_.focusNext(true);
      return true;
    case KeyAction::FocusPrevious:
      tree_.focusPrevious(true);
      return true;
    case KeyAction::BlankBlack:
    case KeyAction::BlankWhite:
    case KeyAction::Unblank:
      blank_ = action == KeyAction::BlankBlack   ? Blank::Black
               : action == KeyAction::BlankWhite ? Blank::White
                                                 : Blank::None;
      tree_.setBlank(blank_ == Blank::Black   ? std::optional(kBlack)
                     : blank_ == Blank::White ? std::optional(kWhite)
                                              : std::nullopt);
      return true;
    default:
      return false;
  }
}

void WindowSession::windowChanged(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) pixels_.sizeChanged();
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      // What it shows goes up with the window, and again when the window is exposed.
      minimized_ = false;
      readMetrics();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
      // The screen lost what the window showed; the pixels still hold it.
      showAll_ = true;
      [[fallthrough]];
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      readMetrics();
      break;
    default:
      break;
  }
}

std::optional<ui::Seconds> WindowSession::nextFrameAt() const {
  if (minimized_) return std::nullopt;
  if (showAll_) return ui::Seconds{0};
  return tree_.nextFrameAt();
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
  tree_.setMetrics({size, 0, ratio});
  pictures_.setPixelRatio(ratio);
}

void WindowSession::showAll() {
  pixels_.presentAll();
  showAll_ = false;
}

void WindowSession::drawFrame(ui::Seconds now) {
  // A present may pump window messages on some platforms, which would call back into here.
  if (drawing_ || minimized_) return;
  drawing_ = true;
  if (const auto frame = pixels_.acquire()) {
    if (frame->fresh) {
      tree_.repaintAll();
      showAll_ = true;
    }
    raster::PixelCanvas canvas(frame->pixels, frame->order, pictures_);
    const std::vector<ui::PixelRect>& painted = tree_.frame(now, canvas);
    if (showAll_) {
      showAll();
    } else {
      pixels_.present(painted);
    }
  }
  drawing_ = false;
}

}  // namespace host
