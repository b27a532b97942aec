/*
 * Runs one table of desktop settings through host::desktopScale, which takes the X resource text
 * and an optional GDK_SCALE value and returns a scale factor. A usable GDK_SCALE decides alone;
 * otherwise the dpi found in the resources is divided by 96, and with neither the scale is 1.
 */
#include "host/desktop_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Worked through: 168 / 96 = 1.75, while 72 / 96 = 0.75 is raised to 1. An absurd value is dropped
// rather than clamped, so 9600 dpi gives 1 and a GDK_SCALE of 100 falls back to the 192 dpi beside
// it, giving 2.
TEST(DesktopScale, TakesXftDpiOrGdkScaleAsTheToolkitsDo) {
  // What desktops write: KDE and GNOME's settings daemons a tab after the colon, xrdb too.
  constexpr std::string_view kDesktop = "Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t192\n";
  struct Case {
    const char* name;
    std::string_view resources;
    // Absent means that the variable is not set, while an empty string means set to nothing; both
    // leave the decision to the resources.
    std::optional<std::string_view> gdk;
    double expected;
  };
  const Case cases[] = {
      {"nothing set", "", std::nullopt, 1},
      {"no Xft.dpi among other resources", "Xcursor.size:\t24\nXft.hinting:\t1\n", std::nullopt, 1},
      {"200 %", kDesktop, std::nullopt, 2},
      {"150 %", "Xft.dpi:\t144", std::nullopt, 1.5},
      {"125 %, spaces instead of a tab", "Xft.dpi :  120  \n", std::nullopt, 1.25},
      {"carriage return", "Xft.dpi:\t192\r\n", std::nullopt, 2},
      {"fractional dpi", "Xft.dpi:\t168.0\n", std::nullopt, 1.75},
      {"the last line wins, as xrdb loads", "Xft.dpi:\t96\nXft.dpi:\t192\n", std::nullopt, 2},
      {"a loose *dpi", "*dpi:\t144\n", std::nullopt, 1.5},
      {"Xft.dpi before a loose one", "Xft.dpi:\t192\n*.dpi:\t144\n", std::nullopt, 2},
      {"another program's dpi is not the desktop's", "Xterm.dpi:\t192\nXft.dpix:\t192\n",
       std::nullopt, 1},
      {"a comment line", "! Xft.dpi:\t192\n", std::nullopt, 1},
      {"below 96 dpi stays at 100 %", "Xft.dpi:\t72\n", std::nullopt, 1},
      {"no number", "Xft.dpi:\thigh\n", std::nullopt, 1},
      {"a number with a tail", "Xft.dpi:\t192dpi\n", std::nullopt, 1},
      {"zero", "Xft.dpi:\t0\n", std::nullopt, 1},
      {"negative", "Xft.dpi:\t-192\n", std::nullopt, 1},
      {"no value", "Xft.dpi:\n", std::nullopt, 1},
      {"beyond any screen", "Xft.dpi:\t9600\n", std::nullopt, 1},
      {"a bad Xft.dpi leaves the loose one", "*dpi:\t144\nXft.dpi:\tx\n", std::nullopt, 1.5},
      {"GDK_SCALE overrides Xft.dpi", kDesktop, "1", 1},
      {"GDK_SCALE alone", "", "2", 2},
      {"GDK_SCALE 3 over 144 dpi", "Xft.dpi:\t144", "3", 3},
      {"GDK_SCALE empty", kDesktop, "", 2},
      {"GDK_SCALE fractional is not GDK's", kDesktop, "1.5", 2},
      {"GDK_SCALE zero", kDesktop, "0", 2},
      {"GDK_SCALE not a number", kDesktop, "two", 2},
      {"GDK_SCALE beyond any screen", kDesktop, "100", 2},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(host::desktopScale(c.resources, c.gdk), c.expected) << c.name;
  }
}

}  // namespace
