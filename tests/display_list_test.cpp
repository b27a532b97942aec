/*
 * Checks the step between layout and drawing: boxes are snapped to device pixels, two display
 * lists are compared to find the areas to repaint, and one such area is painted on a canvas. The
 * damage must cover whatever differs, yet stay small when only a picture moves. The canvas is a
 * recording fake, so the tests read back the calls it received.
 */
#include "ui/display_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"

namespace {

using ui::DisplayList;
using ui::PixelRect;

constexpr PixelRect kPage{0, 0, 100, 80};

// Two pictures on a white page. The first has id 1; the second's id can be changed to swap the
// picture without moving its box.
DisplayList scene(PixelRect first, PixelRect second, ui::ImageId secondImage = 2) {
  return {kPage, 0xFFFFFFFF, {{1, first}, {secondImage, second}}, {}};
}

// A picture that moves damages its old and new boxes, joined if they meet: left 10 to 11 at width
// 20 covers 10 to 31, hence 21. Boxes that touch only at a corner, here (60, 50), also join, into
// 20 by 20. A change of page size, background or number of pictures repaints the whole page.
TEST(DisplayList, DamageIsWhereTwoFramesMayLookDifferent) {
  struct Case {
    const char* name;
    DisplayList before;
    DisplayList after;
    std::vector<PixelRect> damage;
  };
  const DisplayList rest = scene({10, 10, 20, 10}, {60, 50, 10, 10});
  DisplayList resized = rest;
  resized.page = {0, 0, 120, 80};
  DisplayList repainted = rest;
  repainted.background = 0xFF000000;
  DisplayList fewer = rest;
  fewer.items.pop_back();
  const Case cases[] = {
      {"nothing moved", rest, rest, {}},
      {"one moved by a pixel: its old and new box as one",
       rest,
       scene({11, 10, 20, 10}, {60, 50, 10, 10}),
       {{10, 10, 21, 10}}},
      {"one moved far: two boxes",
       rest,
       scene({50, 10, 20, 10}, {60, 50, 10, 10}),
       {{10, 10, 20, 10}, {50, 10, 20, 10}}},
      {"both moved a little: one area each",
       rest,
       scene({10, 11, 20, 10}, {61, 50, 10, 10}),
       {{10, 10, 20, 11}, {60, 50, 11, 10}}},
      {"two areas that meet become one",
       rest,
       scene({10, 10, 20, 10}, {50, 40, 10, 10}),
       {{50, 40, 20, 20}}},
      {"another picture in the same box",
       rest,
       scene({10, 10, 20, 10}, {60, 50, 10, 10}, 3),
       {{60, 50, 10, 10}}},
      {"a box partly off the page",
       scene({10, 10, 20, 10}, {95, 75, 10, 10}),
       scene({10, 10, 20, 10}, {96, 75, 10, 10}),
       {{95, 75, 5, 5}}},
      {"a box moving wholly off the page",
       scene({10, 10, 20, 10}, {200, 10, 10, 10}),
       scene({10, 10, 20, 10}, {210, 10, 10, 10}),
       {}},
      {"a resize", rest, resized, {{0, 0, 120, 80}}},
      {"another background", rest, repainted, {kPage}},
      {"a picture fewer", rest, fewer, {kPage}},
      {"an empty page", rest, DisplayList{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::damageBetween(c.before, c.after), c.damage) << c.name;
  }
}

TEST(DisplayList, PaintsAnAreaWithTheBackgroundAndThePicturesThatReachIntoIt) {
  testing_support::RecordingCanvas canvas;
  const DisplayList list = scene({10, 10, 20, 10}, {60, 50, 10, 10});
  ui::paintArea(list, {0, 0, 40, 40}, canvas);
  // An assertion rather than an expectation, as the next line indexes the vector.
  ASSERT_EQ(canvas.fills.size(), 1u);
  EXPECT_EQ(canvas.fills[0].area, (PixelRect{0, 0, 40, 40}));
  ASSERT_EQ(canvas.images.size(), 1u) << "the second picture lies outside";
  EXPECT_EQ(canvas.images[0].box, (PixelRect{10, 10, 20, 10}));
  EXPECT_EQ(canvas.images[0].clip, (PixelRect{0, 0, 40, 40}));

  // The canvas accumulates calls, so the counts below would otherwise include the first painting.
  canvas.reset();
  ui::paintArea(list, {90, 70, 50, 50}, canvas);
  ASSERT_EQ(canvas.fills.size(), 1u);
  EXPECT_EQ(canvas.fills[0].area, (PixelRect{90, 70, 10, 10})) << "clipped to the page";
}

// Coordinates are scaled first and rounded after: at ratio 1.5, left 92.16 becomes 138.24 and then
// 138, and height 57.6 becomes 86.4 and then 86. Moving from 384.4 to 384.6 shifts the left edge
// by a pixel but leaves the width at 320.
TEST(DisplayList, BoxesSnapToWholePixelsAndKeepTheirSizeAsTheyMove) {
  struct Case {
    ui::Rect area;
    double ratio;
    PixelRect pixels;
  };
  const Case cases[] = {
      {{384, 118.8, 320, 79.2}, 1, {384, 119, 320, 79}},
      {{384.4, 118.8, 320, 79.2}, 1, {384, 119, 320, 79}},
      {{384.6, 118.8, 320, 79.2}, 1, {385, 119, 320, 79}},
      {{92.16, 396, 128, 57.6}, 1.5, {138, 594, 192, 86}},
      {{0, 0, 1280, 720}, 2, {0, 0, 2560, 1440}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::toPixels(c.area, c.ratio), c.pixels) << c.area.left << " at " << c.ratio;
  }
}

}  // namespace
