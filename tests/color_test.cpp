/*
 * Checks colour conversion from the bottom up: single channels to linear values, whole colours to
 * XYZ and to hue, chroma and tone, then the solver that turns those three back into a colour, and
 * last the light schemes built from a seed. The tests share no state, only the helpers for
 * sampling colours, comparing hues and making the round trip. The solver and scheme tests measure
 * results with hctFromArgb, so when the Hct test fails too, start there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "color/hct.h"
#include "color/scheme.h"
#include "color/srgb.h"

namespace {

using color::Argb;

// Every 15th level of each channel: 0, 15, ..., 255, so both ends of the cube are included.
std::vector<Argb> colourGrid() {
  std::vector<Argb> grid;
  // The step has to divide 255 for the top level to be reached: 17 steps of 15 give 18 levels a
  // channel, 5832 colours in all.
  for (int r = 0; r <= 255; r += 15) {
    for (int g = 0; g <= 255; g += 15) {
      for (int b = 0; b <= 255; b += 15) grid.push_back(color::argbFromRgb(r, g, b));
    }
  }
  return grid;
}

// Takes the shorter way round the circle: 350 and 10 differ by 340, so the result is 360 - 340 =
// 20. Both hues must already lie within 0 to 360, since a larger difference would come out
// negative.
double hueDistance(double a, double b) {
  const double difference = std::abs(a - b);
  return std::min(difference, 360.0 - difference);
}

// Linear values run from 0 to 100, not 0 to 1, as the two end checks pin down.
TEST(Srgb, EveryChannelLevelSurvivesLinearization) {
  for (int level = 0; level <= 255; ++level) {
    EXPECT_EQ(color::channelFromLinear(color::linearized(level)), level);
  }
  EXPECT_DOUBLE_EQ(color::linearized(0), 0.0);
  EXPECT_DOUBLE_EQ(color::linearized(255), 100.0);
}

TEST(Srgb, OutOfRangeLinearValuesClampToOpaqueChannelLimits) {
  // Red is below 0 and blue above 100, so they must stop at 0 and 255 rather than wrap into other
  // bits of the packed colour.
  const Argb argb = color::argbFromLinearRgb({-5.0, 18.0, 150.0});
  EXPECT_EQ(color::alphaOf(argb), 255);
  EXPECT_EQ(color::redOf(argb), 0);
  EXPECT_EQ(color::blueOf(argb), 255);
}

TEST(Srgb, LstarAndLuminanceInvertEachOtherOnBothPieces) {
  // Y below ~0.886 falls on the straight piece of L*, above it on the cube root.
  constexpr std::array kLuminances = {0.0, 0.2, 0.885, 0.89, 18.0, 60.0, 100.0};
  for (const double y : kLuminances) {
    EXPECT_NEAR(color::yFromLstar(color::lstarFromY(y)), y, 1e-9) << "Y " << y;
  }
  // An absolute value, because a round trip alone would also pass if both functions were wrong in
  // matching ways: ((50 + 16) / 116)^3 * 100 is about 18.4187.
  EXPECT_NEAR(color::yFromLstar(50.0), 18.418651851244416, 1e-9);
  EXPECT_NEAR(color::lstarFromY(100.0), 100.0, 1e-9);
}

TEST(Srgb, XyzRoundTripIsExactOnTheGrid) {
  for (const Argb argb : colourGrid()) {
    EXPECT_EQ(color::argbFromXyz(color::xyzFromArgb(argb)), argb) << std::hex << argb;
  }
}

TEST(Hct, MatchesPublishedAppearanceOfPrimaries) {
  struct Case {
    Argb argb;
    std::optional<double> hue;  // absent where hue is meaningless
    double chroma;
    double tone;
  };
  constexpr std::array kCases = {
      Case{0xFFFF0000, 27.408, 113.358, 53.233}, Case{0xFF00FF00, 142.140, 108.410, 87.737},
      Case{0xFF0000FF, 282.788, 87.231, 32.303}, Case{0xFFFFFFFF, 209.492, 2.869, 100.000},
      Case{0xFF000000, std::nullopt, 0.0, 0.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.argb);
    const color::Hct hct = color::hctFromArgb(c.argb);
    // Black has no hue to compare. White does have one, because its chroma in this model is 2.869
    // rather than 0.
    if (c.hue) {
      EXPECT_NEAR(hct.hue, *c.hue, 0.01);
    }
    EXPECT_NEAR(hct.chroma, c.chroma, 0.01);
    EXPECT_NEAR(hct.tone, c.tone, 0.01);
  }
}

// Sends a colour through hue, chroma and tone and back, so the result equals the input only if
// both directions agree to the last bit of each channel.
Argb solveOwnHct(Argb argb) {
  const color::Hct hct = color::hctFromArgb(argb);
  return color::solveHct(hct.hue, hct.chroma, hct.tone);
}

// Greys carry a small chroma of their own, as white does above, yet must come back with three
// equal channels.
TEST(Solver, GivesBackEveryGrey) {
  for (int level = 0; level <= 255; ++level) {
    const Argb grey = color::argbFromRgb(level, level, level);
    EXPECT_EQ(solveOwnHct(grey), grey) << "level " << level;
  }
}

TEST(Solver, GivesBackEveryGridColour) {
  for (const Argb argb : colourGrid()) {
    EXPECT_EQ(solveOwnHct(argb), argb) << std::hex << argb;
  }
}

// The last case needs more than one turn added: -780 + 3 * 360 = 300.
TEST(Solver, TreatsHueAsAnAngle) {
  struct Case {
    double hue;
    double sameAngle;
  };
  constexpr std::array kCases = {Case{30.0, 390.0}, Case{30.0, -330.0}, Case{0.0, 360.0},
                                 Case{300.0, -780.0}};
  for (const Case& c : kCases) {
    EXPECT_EQ(color::solveHct(c.hue, 40.0, 60.0), color::solveHct(c.sameAngle, 40.0, 60.0))
        << c.hue << " vs " << c.sameAngle;
  }
}

TEST(Solver, ToneExtremesAreBlackAndWhiteWhateverTheChroma) {
  for (const double hue : {0.0, 120.0, 250.0}) {
    EXPECT_EQ(color::solveHct(hue, 80.0, 0.0), 0xFF000000u);
    EXPECT_EQ(color::solveHct(hue, 80.0, 100.0), 0xFFFFFFFFu);
  }
}

// Requests outside sRGB must land on the gamut boundary: the tone is kept, the hue is kept
// where the boundary has real chroma, and the colour is as vivid as the hue allows there.
TEST(Solver, UnreachableChromaKeepsToneAndHueOnTheBoundary) {
  struct Case {
    double hue;
    double chroma;
    double tone;
  };
  constexpr std::array kCases = {
      Case{27.0, 200.0, 50.0},
      Case{90.0, 200.0, 80.0},
      Case{142.0, 200.0, 60.0},
      Case{200.0, 200.0, 30.0},
      Case{282.0, 200.0, 20.0},
      Case{330.0, 200.0, 70.0},
      Case{10.0, 200.0, 5.0},
      Case{250.0, 200.0, 95.0},
      // Modest chroma near white, where the exact path overshoots the top of the cube.
      Case{0.0, 20.0, 90.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "hue " << c.hue << " chroma " << c.chroma << " tone " << c.tone);
    const color::Hct boundary = color::hctFromArgb(color::solveHct(c.hue, c.chroma, c.tone));
    // The tolerances leave room for rounding to 8-bit channels. The hue goes through hueDistance
    // because a request for 0 may come back as, say, 359.5.
    EXPECT_NEAR(boundary.tone, c.tone, 0.5);
    EXPECT_LT(hueDistance(boundary.hue, c.hue), 2.0);
    // Proves that the request really was out of reach; otherwise the case would not exercise the
    // boundary.
    EXPECT_LT(boundary.chroma, c.chroma);
    // Asking for 5 less than the boundary's chroma must give a duller colour, which shows that the
    // boundary result was not itself held back to some lower value.
    const color::Hct inside =
        color::hctFromArgb(color::solveHct(c.hue, boundary.chroma - 5.0, c.tone));
    EXPECT_GT(boundary.chroma, inside.chroma);
  }
}

TEST(Scheme, LightSchemesMatchPublishedPalettes) {
  struct Case {
    Argb seed;
    // A pointer to member lets one table check different roles; the loop reads the field with .*
    // from a scheme made afresh for each row.
    Argb color::Scheme::*role;
    const char* roleName;
    Argb expected;
  };
  using S = color::Scheme;
  const std::array kCases = {
      Case{0xFF0000FF, &S::primary, "primary", 0xFF343DFF},
      Case{0xFF0000FF, &S::primaryContainer, "primaryContainer", 0xFFE0E0FF},
      Case{0xFF0000FF, &S::onPrimaryContainer, "onPrimaryContainer", 0xFF00006E},
      Case{0xFF6750A4, &S::primary, "primary", 0xFF6750A4},
      Case{0xFF6750A4, &S::secondary, "secondary", 0xFF625B71},
      Case{0xFF6750A4, &S::tertiary, "tertiary", 0xFF7E5260},
      Case{0xFF6750A4, &S::error, "error", 0xFFBA1A1A},
      Case{0xFF6750A4, &S::onSurfaceVariant, "onSurfaceVariant", 0xFF49454E},
      Case{0xFF6750A4, &S::outline, "outline", 0xFF7A757F},
      Case{0xFF673AB7, &S::background, "background", 0xFFFFFBFF},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(color::lightScheme(c.seed).*c.role, c.expected)
        << "seed " << std::hex << c.seed << " role " << c.roleName;
  }
}

// A dull seed would give a washed-out accent, so the primary palette gets a floor on chroma.
TEST(Scheme, DullSeedStillGetsAVividPrimaryOfItsOwnHue) {
  constexpr Argb kDullSeed = 0xFF7A7580;
  const color::Hct seed = color::hctFromArgb(kDullSeed);
  const color::Hct primary = color::hctFromArgb(color::lightScheme(kDullSeed).primary);
  // Guards the premise: with a vivid seed, a primary chroma near 48 would say nothing about the
  // floor.
  ASSERT_LT(seed.chroma, 20.0);
  EXPECT_NEAR(primary.chroma, 48.0, 1.0);
  EXPECT_LT(hueDistance(primary.hue, seed.hue), 1.0);
}

}  // namespace
