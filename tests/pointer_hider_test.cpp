#include "host/pointer_hider.h"

#include <gtest/gtest.h>

namespace {

using host::PointerHider;
using ui::Seconds;

TEST(PointerHider, AWindowNeverHidesItsPointer) {
  PointerHider pointer;
  for (double t : {0.0, 3.0, 100.0}) {
    EXPECT_TRUE(pointer.shownAt(Seconds{t})) << t;
    EXPECT_FALSE(pointer.nextHiding(Seconds{t})) << "no wake-up in a window, at " << t;
  }
}

TEST(PointerHider, InFullScreenItHidesAfterThreeSecondsAtRestAndShowsWhenMoved) {
  PointerHider pointer;
  pointer.pointerMoved(Seconds{1});
  pointer.setFullScreen(true, Seconds{10});
  EXPECT_TRUE(pointer.shownAt(Seconds{10})) << "a pointer that rested in the window first";
  EXPECT_EQ(pointer.nextHiding(Seconds{10}), Seconds{13}) << "one wake-up, 3 s on";
  // The move puts the deadline of 13 off to 12 + 3 = 15. At exactly 15 the pointer already counts
  // as hidden.
  pointer.pointerMoved(Seconds{12});
  EXPECT_TRUE(pointer.shownAt(Seconds{14}));
  EXPECT_EQ(pointer.nextHiding(Seconds{14}), Seconds{15}) << "moved: 3 s from the move";
  EXPECT_FALSE(pointer.shownAt(Seconds{15}));
  EXPECT_FALSE(pointer.nextHiding(Seconds{15})) << "hidden: no more wake-ups";
  EXPECT_FALSE(pointer.nextHiding(Seconds{60}));

  pointer.pointerMoved(Seconds{60});
  EXPECT_TRUE(pointer.shownAt(Seconds{60})) << "shows again at once";
  EXPECT_EQ(pointer.nextHiding(Seconds{60}), Seconds{63});
}

TEST(PointerHider, LeavingFullScreenShowsItAndStopsTheClock) {
  PointerHider pointer;
  pointer.setFullScreen(true, Seconds{0});
  EXPECT_FALSE(pointer.shownAt(Seconds{5}));
  pointer.setFullScreen(false, Seconds{5});
  EXPECT_TRUE(pointer.shownAt(Seconds{5}));
  EXPECT_FALSE(pointer.nextHiding(Seconds{5}));

  pointer.setFullScreen(true, Seconds{20});
  EXPECT_TRUE(pointer.shownAt(Seconds{20})) << "full screen again: the rest counts afresh";
  EXPECT_EQ(pointer.nextHiding(Seconds{20}), Seconds{23});
  // Setting the same state again must not restart the rest: counted from 22, the deadline would be
  // 25.
  pointer.setFullScreen(true, Seconds{22});
  EXPECT_EQ(pointer.nextHiding(Seconds{22}), Seconds{23}) << "still full screen: the same clock";
}

}  // namespace
