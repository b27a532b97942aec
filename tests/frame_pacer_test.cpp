#include "host/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using ui::Seconds;

TEST(FramePacer, PacesAtTheRefreshRate) {
  host::FramePacer pacer(50);  // a 20 ms period keeps the numbers exact
  pacer.frameDrawn(Seconds{1.0});
  EXPECT_NEAR(pacer.waitBefore(Seconds{1.005}).count(), 0.015, 1e-12);
  EXPECT_EQ(pacer.waitBefore(Seconds{1.020}).count(), 0);

  // Drawn a little late: the cadence holds, so the average rate stays at 50 Hz.
  pacer.frameDrawn(Seconds{1.023});
  EXPECT_NEAR(pacer.waitBefore(Seconds{1.023}).count(), 0.017, 1e-12);

  // After a long idle spell the cadence starts afresh instead of rushing to catch up.
  pacer.frameDrawn(Seconds{5.0});
  EXPECT_NEAR(pacer.waitBefore(Seconds{5.0}).count(), 0.020, 1e-12);
}

TEST(FramePacer, FollowsTheDisplayItIsOn) {
  host::FramePacer pacer(60);
  pacer.setRefreshRate(100);
  pacer.frameDrawn(Seconds{1.0});
  EXPECT_NEAR(pacer.waitBefore(Seconds{1.0}).count(), 0.010, 1e-12);
  pacer.setRefreshRate(0);
  EXPECT_NEAR(pacer.period().count(), 1.0 / 60, 1e-15) << "unknown means 60 Hz";
}

}  // namespace
