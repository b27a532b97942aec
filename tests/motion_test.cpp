#include "ui/motion.h"

#include <gtest/gtest.h>

namespace {

using ui::Point;
using ui::Seconds;

constexpr ui::Transition kTenSecondsLinear{Seconds{10}, ui::linear};

TEST(Motion, RestsOnItsFirstTarget) {
  const ui::Motion motion({3, 4});
  EXPECT_EQ(motion.at(Seconds{0}), (Point{3, 4}));
  EXPECT_FALSE(motion.runningAt(Seconds{0}));
}

TEST(Motion, TravelsFromTheDrawnPointAndLandsExactly) {
  ui::Motion motion({0, 0});
  motion.retarget({100, 50}, Seconds{1}, kTenSecondsLinear);
  EXPECT_EQ(motion.at(Seconds{0}), (Point{0, 0})) << "before the start it has not left";
  EXPECT_EQ(motion.at(Seconds{6}), (Point{50, 25}));
  EXPECT_TRUE(motion.runningAt(Seconds{6}));

  // Sent back half-way: from where it is drawn, over the full duration again.
  motion.retarget({0, 0}, Seconds{6}, kTenSecondsLinear);
  EXPECT_EQ(motion.at(Seconds{11}), (Point{25, 12.5}));
  EXPECT_EQ(motion.at(Seconds{16}), (Point{0, 0}));
  EXPECT_FALSE(motion.runningAt(Seconds{16}));

  // A target that does not divide evenly still ends on the exact bits of the target.
  motion.retarget({0.1 * 3, 1.0 / 3}, Seconds{20}, {Seconds{0.7}, ui::fastOutSlowIn});
  EXPECT_EQ(motion.at(Seconds{1e6}), (Point{0.1 * 3, 1.0 / 3}));
}

TEST(Motion, SameTargetKeepsTheRunningMotion) {
  ui::Motion motion({0, 0});
  motion.retarget({100, 0}, Seconds{0}, kTenSecondsLinear);
  motion.retarget({100, 0}, Seconds{5}, kTenSecondsLinear);
  EXPECT_EQ(motion.at(Seconds{8}), (Point{80, 0}));
}

TEST(Motion, ZeroDurationJumps) {
  ui::Motion motion({0, 0});
  motion.retarget({7, 7}, Seconds{2}, {Seconds{0}, ui::linear});
  EXPECT_EQ(motion.at(Seconds{2}), (Point{7, 7}));
  EXPECT_FALSE(motion.runningAt(Seconds{2}));
}

}  // namespace
