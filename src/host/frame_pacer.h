#pragma once

#include <algorithm>

#include "ui/easing.h"

namespace host {

// Keeps motion frames at the display's refresh rate. Where presenting already waits for the
// display (vsync), frames are due whenever asked; where it returns at once (no vsync, as in a
// virtual X server), frames are due on a fixed cadence of one refresh period, so the loop
// sleeps between them instead of spinning.
class FramePacer {
 public:
  explicit FramePacer(double refreshHz) : period_(1.0 / (refreshHz > 0 ? refreshHz : 60.0)) {}

  ui::Seconds period() const { return period_; }

  // How long to wait before the next frame is due; zero when it is due now.
  ui::Seconds waitBefore(ui::Seconds now) const {
    if (presentWaits()) return ui::Seconds{0};
    return std::max(ui::Seconds{0}, next_ - now);
  }

  // Records a frame drawn at `now` whose present took `presentTime`.
  void frameDrawn(ui::Seconds now, ui::Seconds presentTime) {
    // Smoothed over several frames, so one slow present does not flip the mode.
    presentAverage_ = presentAverage_ * 0.8 + presentTime * 0.2;
    // Keep the cadence while on time; after an idle spell or a stall, start it afresh.
    next_ = (now - next_ < period_) ? next_ + period_ : now + period_;
  }

 private:
  bool presentWaits() const { return presentAverage_ > period_ * 0.25; }

  ui::Seconds period_;
  ui::Seconds next_{-1e9};
  ui::Seconds presentAverage_{0};
};

}  // namespace host
