#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scene_fixture.h"

namespace {

using scene::kDesk;
using scene::kMass;
using scene::kMassAtRest;
using scene::kTruck;
using scene::kTruckAtRest;
using ui::Seconds;

// Inherits the constructors so that the fixtures derived below can pass their own metrics and list
// of broken assets.
class HomePage : public scene::SceneTest {
 protected:
  using SceneTest::SceneTest;
  void tapTruck() { tap(kTruckAtRest); }
};

TEST_F(HomePage, DrawsTheSceneInLayersOnThePageBackground) {
  // The order matters as well as the count: later pictures are drawn over earlier ones, so the
  // mass covers the desk.
  ASSERT_EQ(tree_.laidOut().size(), 3u);
  EXPECT_EQ(tree_.laidOut()[0].asset, kDesk);
  EXPECT_EQ(tree_.laidOut()[1].asset, kTruck);
  EXPECT_EQ(tree_.laidOut()[2].asset, kMass);

  ASSERT_EQ(canvas_.fills.size(), 1u) << "the background and nothing else: no ribbon, no overlay";
  EXPECT_EQ(canvas_.fills[0].color, 0xFFFFFBFFu);
  EXPECT_EQ(canvas_.fills[0].area, (ui::PixelRect{0, 0, 1280, 720})) << "background";
  ASSERT_EQ(canvas_.images.size(), 3u);
  EXPECT_EQ(canvas_.images[0].image, loader_.ids.at(kDesk));
  EXPECT_EQ(canvas_.images[2].image, loader_.ids.at(kMass));
}

TEST_F(HomePage, BothArrangementsAt1280By720) {
  expectScene(scene::kRestAt1280x720, "resting");

  tapTruck();
  frame(0.5);
  // 19.5 s after the start, past the end of both motions (8 s and 9 s).
  frame(20);
  expectScene(scene::kMovedAt1280x720, "moved");
}

class HomePageWithTopInset : public HomePage {
 protected:
  // A page of 1000 by 800 with a top inset of 24, at pixel ratio 1.
  HomePageWithTopInset() : HomePage({{1000, 800}, 24, 1}) {}
};

// Heights are fractions of 800 - 24 = 776, but tops are not shifted by the inset: the truck's top
// is 0.165 * 776 = 128.04, not 152.04.
TEST_F(HomePageWithTopInset, MeasuresFromTheTopOfThePageInFractionsOfTheRest) {
  scene::expectBox(area(kTruck), {300, 128.04, 250, 85.36}, "truck");
  scene::expectBox(area(kDesk), {100, 38.8, 700, 543.2}, "desk");
  ASSERT_EQ(canvas_.fills.size(), 1u);
  EXPECT_EQ(canvas_.fills[0].area, (ui::PixelRect{0, 0, 1000, 800}))
      << "the page keeps its full height";
}

TEST_F(HomePage, OnlyTheTruckAndTheMassTakeTaps) {
  struct Case {
    const char* name;
    ui::Point at;
    ui::Button button;
    bool flips;
  };
  const Case cases[] = {
      {"truck", kTruckAtRest, ui::Button::Primary, true},
      {"mass", kMassAtRest, ui::Button::Primary, true},
      {"mass where it covers the desk", {200, 420}, ui::Button::Primary, true},
      {"desk alone", {600, 400}, ui::Button::Primary, false},
      {"bare background", {1200, 650}, ui::Button::Primary, false},
      {"truck, secondary button", kTruckAtRest, ui::Button::Secondary, false},
  };
  // Runs on across all cases, since they share one tree and its time must keep rising.
  double now = 0;
  for (const Case& c : cases) {
    const double truckBefore = truckLeft();
    const double massBefore = massTop();
    tap(c.at, c.button);
    frame(now += 1);  // builds: a motion starts here
    frame(now += 30);
    // Both pictures are checked in each case because a tap on either one moves the two together.
    EXPECT_EQ(truckLeft() != truckBefore, c.flips) << c.name << ": the truck";
    EXPECT_EQ(massTop() != massBefore, c.flips) << c.name << ": the mass";
    if (c.flips) {
      tap(scene::kTruckMoved);  // back to the start for the next case
      frame(now += 1);
      frame(now += 30);
    }
  }

  // The release point is still inside the truck's resting box (384 to 704 across), so it is the
  // movement that rules out a tap, not leaving the picture.
  tree_.pointerDown({}, kTruckAtRest);
  tree_.pointerMove({}, {600, 158});
  tree_.pointerUp({}, {600, 158});
  frame(now += 1);
  frame(now += 30);
  EXPECT_NEAR(truckLeft(), 384, 1e-9) << "a drag is not a tap";
}

TEST_F(HomePage, TruckGlidesLinearlyAndMassEasesOut) {
  tapTruck();
  frame(1);  // the motions start at the frame whose build sees the tap
  const double massFrom = 396;
  const double massTo = 230.4;
  for (double t : {0.0, 1.0, 2.25, 4.0, 4.5, 6.75, 8.0, 9.0}) {
    frame(1 + t);
    EXPECT_NEAR(truckLeft(), 384 + 256 * std::min(t / 8, 1.0), 1e-9) << "t = " << t;
    EXPECT_NEAR(massTop(), massFrom + (massTo - massFrom) * ui::fastOutSlowIn(t / 9), 1e-9)
        << "t = " << t;
  }
  EXPECT_NEAR(truckLeft(), 640, 0);
  EXPECT_FALSE(tree_.nextFrameAt().has_value());
}

TEST_F(HomePage, ATapMidWaySendsBothBackFromWhereTheyAreDrawn) {
  tapTruck();
  frame(0);
  frame(4);
  EXPECT_NEAR(truckLeft(), 512, 1e-9) << "0.4 w at 4 s";
  const double massAt4 = massTop();

  tap({544 + 128, 158});  // the truck's middle, where it is drawn now
  // Same time as the last frame: this one only rebuilds, so the way back starts at 4 s from the
  // positions just drawn.
  frame(4);
  frame(8);
  EXPECT_NEAR(truckLeft(), 512 + (384 - 512) * 0.5, 1e-9) << "half-way back after 4 of 8 s";
  // The way back lasts the full 8 s although only 128 px remain, so the truck returns at half its
  // earlier speed.
  frame(12);
  EXPECT_NEAR(truckLeft(), 384, 1e-9) << "the full 8 s back";
  EXPECT_NEAR(massTop(), massAt4 + (396 - massAt4) * ui::fastOutSlowIn(8.0 / 9), 1e-9);
  frame(13);
  EXPECT_NEAR(massTop(), 396, 1e-9);
}

TEST_F(HomePage, AKeyActsAsOneTapOnTheTruck) {
  tree_.activate();
  frame(0);
  frame(4);
  EXPECT_NEAR(truckLeft(), 512, 1e-9) << "0.4 w at 4 s, as after a tap";
  const double massAt4 = massTop();
  EXPECT_NEAR(massAt4, 396 + (230.4 - 396) * ui::fastOutSlowIn(4.0 / 9), 1e-9);

  tree_.activate();  // mid-way: both set off back from where they are drawn
  frame(4);
  frame(8);
  EXPECT_NEAR(truckLeft(), 512 + (384 - 512) * 0.5, 1e-9);
  frame(12);
  EXPECT_NEAR(truckLeft(), 384, 1e-9);
  EXPECT_NEAR(massTop(), massAt4 + (396 - massAt4) * ui::fastOutSlowIn(8.0 / 9), 1e-9);
  frame(13);
  expectScene(scene::kRestAt1280x720, "back where they started");

  tree_.activate();  // from rest: both go all the way
  frame(14);
  frame(14 + 4);
  EXPECT_GT(truckLeft(), 384) << "the truck is on its way right";
  EXPECT_LT(massTop(), 396) << "and the mass on its way up";
  frame(14 + 9);
  expectScene(scene::kMovedAt1280x720, "arrived, as after a tap");
}

TEST_F(HomePage, TwoFlipsBeforeAFrameStartNothing) {
  // Two fingers: one on the truck, one on the mass, in the same frame.
  tree_.pointerDown({1, 1}, kTruckAtRest);
  // The pointers differ in their second number, so each press is matched with its own release and
  // two separate taps result.
  tree_.pointerDown({1, 2}, kMassAtRest);
  tree_.pointerUp({1, 1}, kTruckAtRest);
  tree_.pointerUp({1, 2}, kMassAtRest);
  // A wrongly started motion would begin at this frame and be well under way by the next.
  frame(1);
  frame(5);
  expectScene(scene::kRestAt1280x720, "two flips in one frame");
}

// At 2 s the truck is at 448. Had the rebuild restarted its motion, it would be at 448 + 192 * 2 /
// 8 = 496 at 4 s instead of 512.
TEST_F(HomePage, ARebuildWithTheSameTargetsLeavesMotionsAlone) {
  tapTruck();
  frame(0);
  tree_.setMetrics({{1280, 720}, 0, 2});  // a new pixel ratio rebuilds, same targets
  frame(2);
  frame(4);
  EXPECT_NEAR(truckLeft(), 512, 1e-9);
}

// Sizes and the desk jump to the new layout, while the movers' positions glide from their old
// pixel values: the truck's left goes from 384 to 0.3 * 1000 = 300 and is at 342 after 4 s.
TEST_F(HomePage, AResizeRescalesAtOnceButGlidesTheMovers) {
  tree_.setMetrics({{1000, 600}, 0, 1});
  frame(10);
  scene::expectBox(area(kDesk), scene::kRestAt1000x600.desk, "the desk follows at once");
  scene::expectBox(area(kTruck), {384, 118.8, 250, 66}, "the truck's size follows at once");
  EXPECT_NEAR(area(kMass).width, 100, 1e-9);
  frame(14);
  EXPECT_NEAR(truckLeft(), (384 + 300) / 2.0, 1e-9);
  frame(19);
  expectScene(scene::kRestAt1000x600, "after the glide");
}

class HomePageWithABrokenTruck : public HomePage {
 protected:
  HomePageWithABrokenTruck() : HomePage({{1280, 720}, 0, 1}, {kTruck}) {}
};

TEST_F(HomePageWithABrokenTruck, LeavesTheRestWorking) {
  EXPECT_EQ(canvas_.images.size(), 2u);
  EXPECT_NE(reports_.str().find("assets/truckL.png"), std::string::npos);

  // The tap still lands, because the box takes input even with no picture to draw in it.
  tapTruck();
  frame(0);
  frame(20);
  expectScene(scene::kMovedAt1280x720, "its empty box still moves, and so does the mass");
}

}  // namespace

// What each frame paints, in device pixels: only what looks different from the last frame.
TEST_F(HomePage, EachFramePaintsOnlyWhatChanged) {
  const auto painted = [&](double seconds) {
    return std::vector<ui::PixelRect>(tree_.frame(Seconds{seconds}, canvas_));
  };
  using Areas = std::vector<ui::PixelRect>;
  EXPECT_EQ(painted(0.5), Areas{}) << "nothing moved";
  tapTruck();
  EXPECT_EQ(painted(1), Areas{}) << "the motions start here, from where the pictures are";
  EXPECT_EQ(painted(1 + 1.0 / 60), (Areas{{384, 119, 321, 79}}))
      << "the truck moved half a pixel, into the next one: its old and new box";
  EXPECT_EQ(painted(1 + 2.0 / 60), Areas{}) << "still in the same pixel: nothing to paint";
  tree_.setMetrics({{1000, 600}, 0, 1});
  EXPECT_EQ(painted(2), (Areas{{0, 0, 1000, 600}})) << "a resize: everything";
  tree_.repaintAll();
  EXPECT_EQ(painted(2), (Areas{{0, 0, 1000, 600}})) << "the host lost what it showed";
  tree_.setMetrics({{0, 600}, 0, 1});
  EXPECT_EQ(painted(3), Areas{}) << "an empty page";
  tree_.setMetrics({{1000, 600}, 0, 1});
  EXPECT_EQ(painted(3), (Areas{{0, 0, 1000, 600}})) << "shown again: everything";
}

// Frames drawn only when the tree asks for them still show every pixel the truck passes, each
// at the moment it is due: a host can sleep between visible changes.
TEST_F(HomePage, AFrameIsWantedWhenAPictureWillNextCoverOtherPixels) {
  EXPECT_FALSE(tree_.nextFrameAt()) << "at rest: no frame, ever";
  tapTruck();
  ASSERT_TRUE(tree_.nextFrameAt());
  EXPECT_DOUBLE_EQ(tree_.nextFrameAt()->count(), 0) << "a tap wants its frame at once";
  frame(1);
  ASSERT_TRUE(tree_.nextFrameAt());
  // The truck covers pixel 385 from 384.5, 0.5 px at 32 px/s after it set off.
  EXPECT_NEAR(tree_.nextFrameAt()->count(), 1 + 0.5 / 32, 0.0005);

  int frames = 0;
  int truckLeftPixel = 384;
  double latest = 0;
  // Ends when the tree no longer names a next frame, which requires both motions to have finished.
  while (const auto next = tree_.nextFrameAt()) {
    frame(next->count());
    ++frames;
    const auto& truck = tree_.shown().items[1].box;
    // Some frames are due to the mass alone and leave the truck on its pixel.
    if (truck.left != truckLeftPixel) {
      EXPECT_EQ(truck.left, truckLeftPixel + 1) << "no pixel skipped, at " << next->count();
      // Pixel x is due once the truck's left reaches x - 0.5.
      latest = std::max(latest, next->count() - (1 + (truck.left - 0.5 - 384) / 32));
      truckLeftPixel = truck.left;
    }
  }
  EXPECT_EQ(truckLeftPixel, 640) << "it arrived";
  EXPECT_LE(latest, 0.0005) << "every step shown within half a millisecond of its time";
  // The truck takes 256 steps of a pixel and the mass rises 165.6 px, so about 422 frames are
  // needed at most; the bound of 456 leaves a little slack.
  EXPECT_LT(frames, 256 + 200) << "a frame for each visible step (the mass's too), no more";
}
