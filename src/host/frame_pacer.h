#pragma once

#include <algorithm>

#include "ui/easing.h"

namespace host {

// Keeps motion frames at the display's refresh rate. A window's own surface is shown the
// moment it is presented, without waiting for the display, so frames are due on a fixed
// cadence of one refresh period and the loop sleeps between them instead of spinning.
class FramePacer {
 public:
  explicit FramePacer(double refreshHz) { setRefreshRate(refreshHz); }

  // The display's rate, as when the window moved to another display; 0 when it is not known
  // (60 Hz is then assumed, the rate of nearly every display).
  void setRefreshRate(double refreshHz) {
    period_ = ui::Seconds{1.0 / (refreshHz > 0 ? refreshHz : 60.0)};
  }
  ui::Seconds period() const { return period_; }

  // How long to wait before the next frame is due; zero when it is due now.
  ui::Seconds waitBefore(ui::Seconds now) const { return std::max(ui::Seconds{0}, next_ - now); }

  // Records a frame made at `now` (painted or found unchanged).
  void frameDrawn(ui::Seconds now) {
    // Keep the cadence while on time; after an idle spell or a stall, start it afresh.
    next_ = (now - next_ < period_) ? next_ + period_ : now + period_;
  }

 private:
  ui::Seconds period_{1.0 / 60};
  ui::Seconds next_{-1e9};
};

}  // namespace host
