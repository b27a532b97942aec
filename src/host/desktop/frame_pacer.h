#pragma once

#include <algorithm>

#include "ui/values/seconds.h"

namespace host {

// Keeps frames from crowding. A window's own surface is shown the moment it is presented, with
// no waiting for the display, so a change is presented when it is due: then it catches the
// next refresh whatever that refresh's phase (frames held a whole refresh apart would let a
// change due just after one frame miss the refresh it was due at). Only frames closer than a
// quarter refresh, which the display could never tell apart, are held back.
class FramePacer {
 public:
  explicit FramePacer(double refreshHz) { setRefreshRate(refreshHz); }

  // The display's rate, as when the window moved to another display; 0 when it is not known
  // (60 Hz is then assumed, the rate of nearly every display).
  void setRefreshRate(double refreshHz) {
    period_ = ui::Seconds{1.0 / (refreshHz > 0 ? refreshHz : 60.0)};
  }
  ui::Seconds period() const { return period_; }

  // The earliest time the next frame may be drawn.
  ui::Seconds earliestNext() const { return last_ + period_ / 4; }
  // Records a frame drawn at `now`.
  void frameDrawn(ui::Seconds now) { last_ = now; }

 private:
  ui::Seconds period_{1.0 / 60};
  ui::Seconds last_{-1e9};
};

}  // namespace host
