#include "host/desktop/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using ui::Seconds;

TEST(FramePacer, KeepsFramesAQuarterRefreshApart) {
  host::FramePacer pacer(50);  // a 20 ms period keeps the numbers exact
  EXPECT_LT(pacer.earliestNext().count(), 0) << "the first frame may come at once";
  pacer.frameDrawn(Seconds{1.0});
  EXPECT_NEAR(pacer.earliestNext().count(), 1.005, 1e-12);
  pacer.frameDrawn(Seconds{1.5});
  EXPECT_NEAR(pacer.earliestNext().count(), 1.505, 1e-12);
}

TEST(FramePacer, FollowsTheDisplayItIsOn) {
  host::FramePacer pacer(60);
  pacer.setRefreshRate(100);
  pacer.frameDrawn(Seconds{1.0});
  EXPECT_NEAR(pacer.earliestNext().count(), 1.0025, 1e-12);
  pacer.setRefreshRate(0);
  EXPECT_NEAR(pacer.period().count(), 1.0 / 60, 1e-15) << "unknown means 60 Hz";
}

}  // namespace
