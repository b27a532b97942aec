#include "host/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using ui::Seconds;

TEST(FramePacer, SelfPacesAtTheRefreshRateWhenPresentingDoesNotWait) {
  host::FramePacer pacer(50);  // a 20 ms period keeps the numbers exact
  pacer.frameDrawn(Seconds{1.0}, Seconds{0});
  EXPECT_NEAR(pacer.waitBefore(Seconds{1.005}).count(), 0.015, 1e-12);
  EXPECT_EQ(pacer.waitBefore(Seconds{1.020}).count(), 0);

  // Drawn a little late: the cadence holds, so the average rate stays at 50 Hz.
  pacer.frameDrawn(Seconds{1.023}, Seconds{0});
  EXPECT_NEAR(pacer.waitBefore(Seconds{1.023}).count(), 0.017, 1e-12);

  // After a long idle spell the cadence starts afresh instead of rushing to catch up.
  pacer.frameDrawn(Seconds{5.0}, Seconds{0});
  EXPECT_NEAR(pacer.waitBefore(Seconds{5.0}).count(), 0.020, 1e-12);
}

TEST(FramePacer, LeavesPacingToThePresentWhenItWaitsForTheDisplay) {
  host::FramePacer pacer(60);
  double now = 0;
  for (int i = 0; i < 20; ++i) pacer.frameDrawn(Seconds{now += 1.0 / 60}, Seconds{0.015});
  EXPECT_EQ(pacer.waitBefore(Seconds{now}).count(), 0);
}

TEST(FramePacer, UnknownRefreshRateMeans60Hz) {
  EXPECT_NEAR(host::FramePacer(0).period().count(), 1.0 / 60, 1e-15);
}

}  // namespace
