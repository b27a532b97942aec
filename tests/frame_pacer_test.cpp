#include "host/desktop/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using ui::Seconds;

// When a frame wanted at `wanted` is drawn: at that time, or later if the pacer holds it back,
// as the desktop loop draws.
Seconds drawnAt(const host::FramePacer& pacer, Seconds wanted) {
  return std::max(wanted, pacer.earliestNext());
}

// Rates of 50, 100 and 25 Hz keep the numbers exact: a quarter refresh is 5, 2.5 and 10 ms.
TEST(FramePacer, HoldsOnlyFramesTheDisplayCouldNotTellApart) {
  struct Case {
    const char* name;
    double startHz;
    std::optional<double> lastDrawn;
    std::optional<double> movedToHz;  // the window went to another display after that frame
    double wanted;
    double drawn;
  };
  const Case cases[] = {
      {"the first frame, at once", 50, std::nullopt, std::nullopt, 0, 0},
      {"wanted at the moment of the last", 50, 1.0, std::nullopt, 1.0, 1.005},
      {"wanted 1 ms after the last: held to a quarter refresh", 50, 1.0, std::nullopt, 1.001,
       1.005},
      {"wanted a quarter refresh after the last", 50, 1.0, std::nullopt, 1.005, 1.005},
      {"wanted just past the quarter: not delayed", 50, 1.0, std::nullopt, 1.006, 1.006},
      {"wanted a refresh after the last: not delayed", 50, 1.0, std::nullopt, 1.02, 1.02},
      {"wanted long after the last: not delayed", 50, 1.0, std::nullopt, 30, 30},
      {"moved to a faster display: a shorter hold", 50, 1.0, 100, 1.001, 1.0025},
      {"moved to a slower display: a longer hold", 50, 1.0, 25, 1.006, 1.01},
      {"moved to a slower display, wanted past its quarter", 50, 1.0, 25, 1.011, 1.011},
      {"an unknown rate at the start counts as 60 Hz", 0, 1.0, std::nullopt, 1.001,
       1.0041666666666667},
      {"moved to a display of unknown rate: 60 Hz", 100, 1.0, 0, 1.001, 1.0041666666666667},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::FramePacer pacer(c.startHz);
    if (c.lastDrawn) pacer.frameDrawn(Seconds{*c.lastDrawn});
    if (c.movedToHz) pacer.setRefreshRate(*c.movedToHz);
    EXPECT_NEAR(drawnAt(pacer, Seconds{c.wanted}).count(), c.drawn, 1e-12);
  }
}

// A picture that could change every millisecond, at 50 Hz: four frames a refresh, evenly
// spaced, whatever the phase of the first.
TEST(FramePacer, AChangeEveryMillisecondIsDrawnFourTimesARefresh) {
  host::FramePacer pacer(50);
  Seconds wanted{0.0003};
  int frames = 0;
  double closest = 1;
  std::optional<Seconds> last;
  for (Seconds now = drawnAt(pacer, wanted); now.count() < 1; now = drawnAt(pacer, wanted)) {
    pacer.frameDrawn(now);
    if (last) closest = std::min(closest, (now - *last).count());
    last = now;
    ++frames;
    wanted = now + Seconds{0.001};
  }
  EXPECT_EQ(frames, 200) << "a second's worth";
  EXPECT_NEAR(closest, 0.005, 1e-12) << "never closer than a quarter refresh";
}

}  // namespace
