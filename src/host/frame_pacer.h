#pragma once

#include <algorithm>

#include "ui/easing.h"

namespace host {

// Keeps motion frames at the display's refresh rate. Where presenting already waits for the
// display (vsync), frames are due whenever asked; where it returns at once (no vsync, as in a
// virtual X server), frames are due on a fixed cadence of one refresh period, so the loop
// sleeps between them instead of spinning. A present that waits but still lets frames through
// faster than the display refreshes is waiting on some other clock (Mesa's software GL in a
// virtual X server waits on its own, near 63 Hz): from then on the cadence applies too.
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
    // The rate at which a waiting present lets frames through shows over a run of frames drawn
    // one after the other (a single short interval is normal with vsync); a run ends at a gap.
    if (now - last_ < period_ * 2) {
      ++runFrames_;
    } else {
      runFrames_ = 0;
      runStart_ = now;
    }
    last_ = now;
    // Waiting for the display, n intervals between frames in a row span at least n - 1 refresh
    // periods (the first frame may start just before a refresh); a hundredth is left for a
    // rate that SDL rounded.
    if (runFrames_ >= kFramesToJudge && presentAverage_ > period_ * 0.25 &&
        now - runStart_ < period_ * 0.99 * (runFrames_ - 1)) {
      outrunsDisplay_ = true;
    }
    // Keep the cadence while on time; after an idle spell or a stall, start it afresh.
    next_ = (now - next_ < period_) ? next_ + period_ : now + period_;
  }

 private:
  bool presentWaits() const { return !outrunsDisplay_ && presentAverage_ > period_ * 0.25; }

  ui::Seconds period_;
  ui::Seconds next_{-1e9};
  ui::Seconds presentAverage_{0};
  static constexpr int kFramesToJudge = 30;
  ui::Seconds last_{-1e9};
  ui::Seconds runStart_{-1e9};
  int runFrames_ = 0;
  bool outrunsDisplay_ = false;
};

}  // namespace host
