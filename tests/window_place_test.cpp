#include "host/desktop/window_place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace ui {
// Found by GoogleTest through the argument's namespace (a DesktopRect is a ui::PixelRect).
inline void PrintTo(const PixelRect& r, std::ostream* out) {
  *out << '{' << r.left << ", " << r.top << ", " << r.width << ", " << r.height << '}';
}
}  // namespace ui

namespace {

using host::DesktopRect;
using host::FrameSize;

// A Windows 10 frame at 100 %: the title bar and a thin border below and on the sides.
constexpr FrameSize kWindowsFrame{31, 8, 8, 8};

TEST(FirstWindowPlace, PrefersTheUsualSizeAndShrinksToFitAt16By9) {
  struct Case {
    const char* name;
    DesktopRect usable;
    FrameSize frame;
    DesktopRect expected;
  };
  // With the frame, the usual size needs 1280 + 8 + 8 + 2 * 16 = 1328 across and 720 + 31 + 8 + 2
  // * 16 = 791 down. One pixel less in height leaves 719, and 719 * 16 / 9 gives 1278 after
  // rounding down. Centring rounds the spare space toward zero: in the last row (40 - 45) / 2
  // becomes -2, not -3. The margin gives way there, since the smallest size is kept even where it
  // sticks out of the display.
  const Case cases[] = {
      {"a 1600 x 900 screen without a frame", {0, 0, 1600, 900}, {}, {160, 90, 1280, 720}},
      {"a 1600 x 900 screen with a frame: the frame is centred too",
       {0, 0, 1600, 900},
       kWindowsFrame,
       {160, 101, 1280, 720}},
      {"a 1920 x 1080 screen above a 40 px taskbar",
       {0, 0, 1920, 1040},
       kWindowsFrame,
       {320, 171, 1280, 720}},
      {"just room for the usual size", {0, 0, 1328, 791}, kWindowsFrame, {24, 47, 1280, 720}},
      {"one pixel too short: 16:9 from the height",
       {0, 0, 1328, 790},
       kWindowsFrame,
       {25, 47, 1278, 719}},
      {"one pixel too narrow: 16:9 from the width",
       {0, 0, 1327, 791},
       kWindowsFrame,
       {24, 47, 1279, 719}},
      {"a 1920 x 1080 laptop at 150 %: 1280 x 688 points above the taskbar",
       {0, 0, 1280, 688},
       {21, 6, 6, 6},
       {81, 37, 1118, 629}},
      {"a 1600 x 900 screen at 150 %", {0, 0, 1067, 600}, {21, 6, 6, 6}, {53, 37, 961, 541}},
      {"a portrait screen: the width decides",
       {0, 0, 1080, 1920},
       kWindowsFrame,
       {24, 681, 1032, 580}},
      {"a second display right of the first, taskbar at its top",
       {1920, 40, 1366, 728},
       kWindowsFrame,
       {2019, 87, 1168, 657}},
      {"a frame reported as negative counts as none",
       {0, 0, 1600, 900},
       {-5, -5, -5, -5},
       {160, 90, 1280, 720}},
      {"a display too small for any sensible window: the smallest size, centred",
       {0, 0, 60, 40},
       {},
       {-10, -2, 80, 45}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::firstWindowPlace(c.usable, c.frame), c.expected) << c.name;
  }
}

// Over a range of usable areas: the window with its frame and margin lies inside, centred, is
// 16:9 to the pixel, and takes all the room along one side unless it has the usual size.
TEST(FirstWindowPlace, FitsEveryUsableAreaAsLargeAsItCan) {
  constexpr int kMargin = 16;
  // The smallest area, 200 x 150, still leaves 152 x 79 inside frame and margin, enough for the 80
  // x 45 minimum. Smaller starting values could reach that minimum, and then the margin check
  // below would no longer hold.
  for (int width = 200; width <= 2000; width += 37) {
    for (int height = 150; height <= 1200; height += 29) {
      // An origin away from zero shows up a place that forgets to add it.
      const DesktopRect usable{100, 50, width, height};
      const DesktopRect place = host::firstWindowPlace(usable, kWindowsFrame);
      const std::string name = std::to_string(width) + " x " + std::to_string(height);
      const int spaceLeft = place.left - kWindowsFrame.left - usable.left;
      const int spaceAbove = place.top - kWindowsFrame.top - usable.top;
      const int spaceRight =
          usable.left + usable.width - (place.left + place.width + kWindowsFrame.right);
      const int spaceBelow =
          usable.top + usable.height - (place.top + place.height + kWindowsFrame.bottom);
      EXPECT_GE(std::min({spaceLeft, spaceAbove, spaceRight, spaceBelow}), kMargin) << name;
      // An odd number of spare pixels cannot be split evenly, so the two sides may differ by one.
      EXPECT_LE(std::abs(spaceLeft - spaceRight), 1) << name;
      EXPECT_LE(std::abs(spaceAbove - spaceBelow), 1) << name;
      // Rounding one side down loses less than a pixel, which shifts this difference by less than
      // 16: 1032 x 580 gives 9288 - 9280 = 8.
      EXPECT_LE(std::abs(place.width * 9 - place.height * 16), 16) << name;
      const bool usualSize = place.width == 1280 && place.height == 720;
      // The side that limits the size has just its two margins left, 32 pixels together.
      const bool fillsASide =
          spaceLeft + spaceRight == 2 * kMargin || spaceAbove + spaceBelow == 2 * kMargin;
      EXPECT_TRUE(usualSize || fillsASide) << name;
    }
  }
}

}  // namespace
