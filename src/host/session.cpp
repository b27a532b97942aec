/*
 * Connects one window's page to its pixels. Actions and metrics go into the tree; drawFrame()
 * acquires a frame, lets the tree paint it and presents the painted areas, or the whole window
 * while showAll_ is set. nextFrameAt() tells the loop when to draw next, and a hidden window asks
 * for no frame.
 */
#include "host/session.h"

#include "raster/pixel_canvas.h"

namespace host {

// The tree is built with pictures_, so pictures_ must stay declared before tree_.
Session::Session(WindowPixels* pixels, raster::ChannelOrder order,
                 pictures::PictureSource& pictures, ui::Shell shell, ui::Reports& reports)
    : pixels_(pixels),
      pictures_(pictures, order, reports),
      tree_(std::move(shell), pictures_, reports) {}

bool Session::act(KeyAction action) {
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
      // The tree gets a colour to show, or nothing to bring the page back; blank_ keeps the state
      // for blank().
      tree_.setBlank(blank_ == Blank::Black   ? std::optional(kBlack)
                     : blank_ == Blank::White ? std::optional(kWhite)
                                              : std::nullopt);
      return true;
    default:
      return false;
  }
}

void Session::setMetrics(ui::Size size, double pixelRatio) {
  tree_.setMetrics({size, 0, pixelRatio});
  pictures_.setPixelRatio(pixelRatio);
}

std::optional<ui::Seconds> Session::nextFrameAt() const {
  if (hidden_) return std::nullopt;
  // Comes before the tree's own time, which may be empty when nothing on the page changes.
  if (showAll_) return ui::Seconds{0};
  return tree_.nextFrameAt();
}

void Session::showAll() {
  if (pixels_) pixels_->presentAll();
  showAll_ = false;
}

void Session::drawFrame(ui::Seconds now) {
  // A present may pump window messages on some platforms, which would call back into here.
  if (drawing_ || hidden_ || !pixels_) return;
  drawing_ = true;
  if (const auto frame = pixels_->acquire()) {
    // Set rather than tested once: showAll_ is cleared only by showAll(), so a request made while
    // acquire() gives nothing waits for a later frame.
    if (frame->fresh) showAll_ = true;
    raster::PixelCanvas canvas(frame->pixels, frame->order, pictures_);
    const std::vector<ui::PixelRect>& painted = paintFrame(now, canvas, frame->fresh);
    if (showAll_) {
      showAll();
    } else {
      pixels_->present(painted);
    }
  }
  drawing_ = false;
}

const std::vector<ui::PixelRect>& Session::paintFrame(ui::Seconds now, ui::Canvas& canvas,
                                                      bool whole) {
  // Without this the tree paints only what changed, and the rest of a fresh frame would stay
  // undefined.
  if (whole) tree_.repaintAll();
  return tree_.frame(now, canvas);
}

}  // namespace host
