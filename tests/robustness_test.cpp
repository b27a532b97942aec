#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "heap_bytes.h"
#include "scene_fixture.h"

namespace {

using scene::kDesk;
using scene::kMass;
using scene::kMovedAt1000x600;
using scene::kMovedAt1280x720;
using scene::kRestAt1280x720;
using scene::kTruck;
using testing_support::liveHeapBytes;
using ui::Point;
using ui::Rect;

const scene::Boxes& sceneAt1280x720(bool moved) {
  return moved ? kMovedAt1280x720 : kRestAt1280x720;
}

// The whole application, headless, driven like a host would: input at any moment, frames when
// the test says, on a clock the test sets.
class Robustness : public scene::SceneTest {
 protected:
  // Runs a tap cycle out and back, so everything made once in a run already exists.
  void warmUp() {
    // Two taps cancel out, so this ends at rest with the clock at 20 s, where the callers carry
    // on. A motion counts from the first frame after its tap, hence the second frame at 10.
    tapWhereDrawn(kTruck);
    frame(0);
    frame(10);
    tapWhereDrawn(kTruck);
    frame(10);
    frame(20);
  }
};

TEST_F(Robustness, TenThousandTapsInOneSecondLandOnTheRightSideWithoutGrowth) {
  struct Case {
    const char* name;
    int tapsPerFrame;
  };
  // 10000 / 60 is 166 in whole numbers, so the first case draws 61 frames, at taps 0, 166 and so
  // on up to 9960.
  const Case cases[] = {{"frames at 60 Hz", 10000 / 60}, {"a frame after every tap", 1}};
  const scene::Boxes& rest = kRestAt1280x720;
  const scene::Boxes& moved = kMovedAt1280x720;
  double now = 20;
  warmUp();
  const std::int64_t bytesAtRest = liveHeapBytes();
  for (const Case& c : cases) {
    std::int64_t mostBytes = 0;
    int outsideTheirPath = 0;
    int framesNotOfThree = 0;
    const double start = now;
    for (int i = 0; i < 10000; ++i) {
      // A tap on either picture sends both the other way, so alternating them still flips one
      // state, and 10000 taps end where they began.
      tapWhereDrawn(i % 2 == 0 ? kTruck : kMass);
      if (i % c.tapsPerFrame != 0) continue;
      frame(now = start + i / 10000.0);
      mostBytes = std::max<std::int64_t>(mostBytes, liveHeapBytes());
      framesNotOfThree += tree_.laidOut().size() != 3 || tree_.shown().items.size() != 3;
      const Rect truck = area(kTruck);
      const Rect mass = area(kMass);
      constexpr double kRounding = 1e-9;
      // The truck may be anywhere from 384 to 640 across and the mass from 230.4 to 396 down.
      // Faults are counted, so a broken run reports one line instead of thousands.
      outsideTheirPath +=
          truck.left < rest.truck.left - kRounding || truck.left > moved.truck.left + kRounding ||
          mass.top < moved.mass.top - kRounding || mass.top > rest.mass.top + kRounding;
    }
    EXPECT_EQ(framesNotOfThree, 0) << c.name << ": one box per picture, every frame";
    EXPECT_EQ(outsideTheirPath, 0) << c.name << ": each picture stays on its one path";
    EXPECT_EQ(mostBytes, bytesAtRest) << c.name << ": no growth during the storm";

    // This frame is the first to see the taps made since the last one drawn, 39 of them in the 60
    // Hz case; the next comes 10 s later, after the motions have ended.
    frame(now += 1);
    frame(now += 10);
    expectScene(rest, std::string(c.name) + ": an even number of taps");
    EXPECT_EQ(liveHeapBytes(), bytesAtRest) << c.name << ": nothing left behind";
  }

  tapWhereDrawn(kMass);
  frame(now += 1);
  frame(now += 10);
  expectScene(moved, "one more tap");
}

TEST_F(Robustness, AThousandResizesInOneSecondEndExactlyOnTheFinalLayout) {
  tapWhereDrawn(kTruck);
  const ui::Size awkward[] = {{0, 720}, {1280, 0}, {1, 1}, {0, 0}, {1, 720}, {1280, 1}};
  std::uint32_t random = 12345;
  int drawnWhileEmpty = 0;
  for (int i = 0; i < 1000; ++i) {
    ui::Size size = awkward[i % std::size(awkward)];
    if (i % 3 != 0) {
      random = random * 1664525u + 1013904223u;  // any fixed sequence will do
      // Widths run from 0 to 3999 and heights, taken from higher bits of the same number, from 0
      // to 2999. Unsigned overflow wraps, so the sequence is the same on every run.
      size = {static_cast<double>(random % 4000), static_cast<double>((random >> 12) % 3000)};
    }
    resize(size.width, size.height);
    frame(i / 1000.0);
    if (!(size.width > 0 && size.height > 0)) {
      // The canvas is reset at the start of every frame, so these counts belong to this frame
      // alone.
      drawnWhileEmpty += static_cast<int>(canvas_.fills.size() + canvas_.images.size());
    }
  }
  EXPECT_EQ(drawnWhileEmpty, 0) << "an empty window gets no drawing";

  resize(1000, 600);
  frame(1);
  // The tap does not move the desk, so one frame must put it in its final place; the truck and the
  // mass are checked after their motions.
  EXPECT_EQ(area(kDesk), kMovedAt1000x600.desk) << "the desk follows at once";
  EXPECT_EQ(tree_.shown().page, (ui::PixelRect{0, 0, 1000, 600})) << "the background";
  frame(1 + 9);
  expectScene(kMovedAt1000x600, "after the storm");
}

TEST_F(Robustness, AResizeBetweenPressAndReleaseStillTapsOnce) {
  const ui::Size sizes[] = {{1000, 600}, {0, 0}, {1, 1}, {4000, 3000}};
  double now = 0;
  bool moved = false;
  for (const ui::Size size : sizes) {
    // Looked up anew each round, because the truck has changed sides since the last one.
    const Point truck = scene::centre(area(kTruck));
    tree_.pointerDown({}, truck);
    resize(size.width, size.height);
    frame(now += 1);
    tree_.pointerUp({}, truck);
    moved = !moved;
    // Back to the size whose boxes are known, so each round can be checked in full.
    resize(1280, 720);
    frame(now += 1);
    frame(now += 10);
    expectScene(sceneAt1280x720(moved), "pressed, resized to " + std::to_string(size.width) +
                                            " x " + std::to_string(size.height) +
                                            ", released where pressed");
  }
}

TEST_F(Robustness, ACancelledTouchDoesNotTap) {
  const ui::PointerId finger{7, 1};
  const ui::PointerId otherFinger{7, 2};
  const Point truck = scene::centre(area(kTruck));
  tree_.pointerDown(finger, truck);
  tree_.pointerCancel(finger);
  tree_.pointerUp(finger, truck);
  tree_.pointerDown(otherFinger, truck);
  tree_.pointerCancel(finger);  // cancelling one finger leaves another alone
  frame(1);
  frame(11);
  expectScene(kRestAt1280x720, "after a cancelled touch");

  // This finger has been down since before the other was cancelled, and its release still makes
  // one tap.
  tree_.pointerUp(otherFinger, truck);
  frame(12);
  frame(22);
  expectScene(kMovedAt1280x720, "the other finger's tap");
}

// A minimised window gets no frames until it is restored; the motions go on meanwhile.
TEST_F(Robustness, NoFramesForLongerThanTheMotionsThenOneLandsOnTheTargets) {
  tapWhereDrawn(kTruck);
  frame(0);
  frame(2);
  ASSERT_TRUE(tree_.nextFrameAt().has_value());
  frame(2 + 9);
  expectScene(kMovedAt1280x720, "restored after the motions' durations");
}

TEST_F(Robustness, AFrameClockStallNeitherOvershootsNorJumpsBack) {
  const double stalls[] = {3, 300, 3600};
  double now = 0;
  bool moved = false;
  for (const double stall : stalls) {
    tapWhereDrawn(kTruck);
    moved = !moved;
    const double start = now += 1;
    frame(start);
    frame(now += 1);
    const double before = area(kTruck).left;
    frame(now += stall);  // the machine slept between two frames
    // The truck takes 8 s at a steady speed. The 3 s stall leaves it 4 s in, at 384 + 256 * 0.5 =
    // 512 on the way out; the longer stalls are capped at the end of the path.
    const double progress = std::min((now - start) / 8, 1.0);
    const double from = moved ? 384 : 640;
    const double to = moved ? 640 : 384;
    EXPECT_DOUBLE_EQ(area(kTruck).left, from + (to - from) * progress) << stall << " s stall";
    double last = area(kTruck).left;
    int wrongWay = 0;
    // 600 frames are 10 s, enough to finish the motion after the short stall too. Standing still
    // is allowed, moving back is not.
    for (int i = 0; i < 600; ++i) {
      frame(now += 1.0 / 60);
      const double left = area(kTruck).left;
      wrongWay += (moved ? left < last : left > last) || (moved ? left > 640 : left < 384);
      last = left;
    }
    EXPECT_EQ(wrongWay, 0) << stall << " s stall: from " << before;
    expectScene(sceneAt1280x720(moved), std::to_string(stall) + " s stall");
  }
}

TEST_F(Robustness, ADayOfATapEveryFiveSecondsEndsExactlyAtRestWithoutGrowth) {
  warmUp();
  constexpr int kDay = 24 * 60 * 60;
  const double start = 20;
  std::int64_t bytesAfterAnHour = 0;
  int hoursWithGrowth = 0;
  int framesNotOfThree = 0;
  for (int second = 0; second < kDay; ++second) {
    // Five seconds is less than the truck's 8 s, so taps catch it on its way. There are 86400 / 5
    // = 17280 of them, an even number, which is why the scene ends at rest.
    if (second % 5 == 0) tapWhereDrawn(kTruck);
    frame(start + second);
    framesNotOfThree += tree_.laidOut().size() != 3;
    if (second % 3600 == 3599) {
      // The last second of the first hour sets the figure that every later hour must match.
      if (second == 3599) bytesAfterAnHour = liveHeapBytes();
      hoursWithGrowth += liveHeapBytes() != bytesAfterAnHour;
    }
  }
  EXPECT_EQ(framesNotOfThree, 0) << "one box per picture, every frame";
  EXPECT_EQ(hoursWithGrowth, 0) << "as many heap bytes every hour as after the first";

  frame(start + kDay + 10);
  expectScene(kRestAt1280x720, "at rest after a day of taps (an even number)");
}

}  // namespace
