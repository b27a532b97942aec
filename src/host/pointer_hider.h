#pragma once

#include <optional>

#include "ui/values/seconds.h"

namespace host {

// When the mouse pointer shows: in full screen it hides once it has rested for a while, so it
// does not sit on a projected picture, and shows again as soon as it moves; in a window it
// always shows. Driven by the times it is given, so the loop that owns it needs one timed
// wake-up to hide the pointer and none at all while it stays hidden or in a window.
class PointerHider {
 public:
  static constexpr ui::Seconds kRestBeforeHiding{3};

  void setFullScreen(bool fullScreen, ui::Seconds now) {
    if (fullScreen == fullScreen_) return;
    fullScreen_ = fullScreen;
    lastMoved_ = now;
  }
  void pointerMoved(ui::Seconds now) { lastMoved_ = now; }

  bool shownAt(ui::Seconds now) const { return !fullScreen_ || now < hideAt(); }

  // When the pointer hides if it does not move before then; nothing when it is hidden
  // already, at `now`, or in a window.
  std::optional<ui::Seconds> nextHiding(ui::Seconds now) const {
    if (!shownAt(now) || !fullScreen_) return std::nullopt;
    return hideAt();
  }

 private:
  ui::Seconds hideAt() const { return lastMoved_ + kRestBeforeHiding; }

  bool fullScreen_ = false;
  ui::Seconds lastMoved_{0};
};

}  // namespace host
