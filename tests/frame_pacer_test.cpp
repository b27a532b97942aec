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

// A waiting present is trusted only while it lets frames through no faster than the display
// refreshes; Mesa's software GL in a virtual X server waits on a clock of its own, near 63 Hz.
TEST(FramePacer, PacesAWaitingPresentOnlyWhenItOutrunsTheDisplay) {
  struct Case {
    const char* name;
    double firstInterval;  // the run may start just before a refresh
    double presentHz;
    bool paced;
  };
  const Case cases[] = {
      {"a clock of its own at 63 Hz", 1 / 63.0, 63, true},
      {"the display at 60 Hz", 1 / 60.0, 60, false},
      {"the display at 60 Hz, from just before a refresh", 0.002, 60, false},
      {"the display at 59.94 Hz, which SDL calls 60", 1 / 59.94, 59.94, false},
  };
  for (const Case& c : cases) {
    host::FramePacer pacer(60);
    double now = 1;
    pacer.frameDrawn(Seconds{now}, Seconds{0.012});
    pacer.frameDrawn(Seconds{now += c.firstInterval}, Seconds{0.012});
    for (int i = 0; i < 60; ++i) pacer.frameDrawn(Seconds{now += 1 / c.presentHz}, Seconds{0.012});
    EXPECT_EQ(pacer.waitBefore(Seconds{now}).count() > 0, c.paced) << c.name;
  }
}

TEST(FramePacer, UnknownRefreshRateMeans60Hz) {
  EXPECT_NEAR(host::FramePacer(0).period().count(), 1.0 / 60, 1e-15);
}

}  // namespace
