/*
 * Compares the functions in color::math with their <cmath> counterparts and fails when they differ
 * by more than a row allows. Two sweeps, one for functions of one argument and one for two, draw
 * inputs from a Range, measure each pair of results in ulps (steps between neighbouring doubles)
 * and keep the worst input for the failure message. A third test checks special values one by one,
 * including the sign of zero. The sweeps treat both zeros as equal, so the sign is checked in that
 * last test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "color/math/exponential.h"
#include "color/math/roots.h"
#include "color/math/rounding.h"
#include "color/math/trigonometric.h"

// The colour library's own constexpr maths, checked against <cmath> at run time.
namespace {

namespace math = color::math;

// The number of doubles from a to b; zeros of either sign count as one value, two NaNs as equal.
std::int64_t ulpsBetween(double a, double b) {
  // NaN has to be settled before the bits are compared, since its many bit patterns would give
  // meaningless distances. A NaN on one side alone gives the largest distance, which exceeds the
  // limit of every row.
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<std::int64_t>::max();
  }
  // Maps a double to an integer so that neighbouring doubles get neighbouring integers. Positive
  // doubles already sort that way by their bits, but negative ones sort backwards and are mirrored
  // below zero. The bits of -0.0 are the lowest int64, so it maps to min - min = 0, the same as
  // +0.0, and the smallest negative double maps to -1.
  const auto ordered = [](double x) {
    std::int64_t bits = 0;
    // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&bits, &x, sizeof bits);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  // For example, 1.0 and the next double above it, 1 + 2^-52, are one apart.
  const std::int64_t difference = ordered(a) - ordered(b);
  return difference < 0 ? -difference : difference;
}

// A closed interval sampled either evenly or evenly in magnitude (both ends of one sign).
struct Range {
  // The ends may be equal, which holds an argument fixed: {2.4, 2.4} gives 2.4 for every fraction.
  double low;
  double high;
  // Needed for ranges such as 1e-300 to 1e300, where even steps would put nearly all samples near
  // the top and leave the small magnitudes untried.
  bool logarithmic = false;

  // Maps a fraction from 0 to 1 onto the interval, with 0 at `low` and 1 at `high`, up to
  // rounding.
  double at(double fraction) const {
    if (!logarithmic) return low + (high - low) * fraction;
    // The logarithm needs a positive argument, so a negative range is sampled by magnitude and
    // gets its sign back afterwards. For {-1e300, -1e-300} the fraction 0.5 lands halfway between
    // the logarithms, at about -1. An end at zero would not work here, as its logarithm is
    // infinite.
    const double sign = low < 0.0 ? -1.0 : 1.0;
    return sign * std::exp(std::log(sign * low) +
                           (std::log(sign * high) - std::log(sign * low)) * fraction);
  }
};

// Random pairs per two-argument row; one-argument rows take 2^18 + 1 evenly spaced inputs, so a
// range 2048 wide is stepped by exactly 2^-7.
constexpr int kSamples = 20000;
// A power of two, so that i / kSteps is exact and adds no rounding error to the inputs.
constexpr int kSteps = 1 << 18;

using Unary = double (*)(double);
using Binary = double (*)(double, double);

// One function with its reference over one range. The references are wrapped in lambdas because
// the <cmath> names are overloaded, and a lambda without captures converts to the plain function
// pointer stored here.
struct UnaryRow {
  const char* name;
  Unary ours;
  Unary reference;
  Range range;
  // Largest distance accepted; 0 demands the same value, though zeros of opposite sign still pass.
  std::int64_t maxUlps;
};

TEST(ColorMath, OneArgumentFunctionsAgreeWithCmath) {
  // The ratio below which CIE L* turns from a cube root into a straight line, about 0.00886, so
  // the row that uses it covers just the cube-root part.
  constexpr double kLstarEpsilon = 216.0 / 24389.0;
  constexpr double kTurn = 2.0 * std::numbers::pi;
  const UnaryRow kRows[] = {
      {"sqrt, library range", math::sqrt, [](double x) { return std::sqrt(x); }, {0.0, 100.0}, 0},
      {"sqrt, all magnitudes",
       math::sqrt,
       [](double x) { return std::sqrt(x); },
       {1e-300, 1e300, true},
       0},
      // glibc's own cbrt strays up to 3 ulps from the true root; the long double one does not.
      {"cbrt, L* ratios",
       math::cbrt,
       [](double x) { return static_cast<double>(std::cbrt(static_cast<long double>(x))); },
       {kLstarEpsilon, 1.0},
       1},
      {"cbrt, negative magnitudes",
       math::cbrt,
       [](double x) { return static_cast<double>(std::cbrt(static_cast<long double>(x))); },
       {-1e300, -1e-300, true},
       1},
      {"exp, degree of adaptation",
       math::exp,
       [](double x) { return std::exp(x); },
       {-2.0, 0.0},
       1},
      {"exp, whole range", math::exp, [](double x) { return std::exp(x); }, {-708.0, 709.7}, 1},
      {"log, near one", math::log, [](double x) { return std::log(x); }, {0.5, 2.0}, 1},
      {"log, all magnitudes",
       math::log,
       [](double x) { return std::log(x); },
       {1e-300, 1e300, true},
       1},
      // Hue angles: [0, 2π) in the solver, (−π, π] + 2 in the eccentricity.
      {"sin, hue angles",
       math::sin,
       [](double x) { return std::sin(x); },
       {-kTurn, kTurn + 2.0},
       1},
      {"cos, hue angles",
       math::cos,
       [](double x) { return std::cos(x); },
       {-kTurn, kTurn + 2.0},
       1},
      {"sin, many turns", math::sin, [](double x) { return std::sin(x); }, {-1e5, 1e5}, 1},
      {"cos, many turns", math::cos, [](double x) { return std::cos(x); }, {-1e5, 1e5}, 1},
      // Every integer and every half is among the inputs, where rounding is decided.
      {"floor", math::floor, [](double x) { return std::floor(x); }, {-1024.0, 1024.0}, 0},
      {"ceil", math::ceil, [](double x) { return std::ceil(x); }, {-1024.0, 1024.0}, 0},
      {"round", math::round, [](double x) { return std::round(x); }, {-1024.0, 1024.0}, 0},
      {"floor, large", math::floor, [](double x) { return std::floor(x); }, {1e10, 1e20, true}, 0},
  };
  for (const UnaryRow& row : kRows) {
    SCOPED_TRACE(row.name);
    std::int64_t worst = 0;
    double worstInput = 0.0;
    // Runs to kSteps inclusive, so both ends of the range are tried.
    for (int i = 0; i <= kSteps; ++i) {
      const double x = row.range.at(static_cast<double>(i) / kSteps);
      const std::int64_t ulps = ulpsBetween(row.ours(x), row.reference(x));
      // Strictly greater, so the first of several equally bad inputs is the one reported.
      if (ulps > worst) {
        worst = ulps;
        worstInput = x;
      }
    }
    // Hexadecimal floats print the input exactly, so a failure can be repeated with the same bits.
    EXPECT_LE(worst, row.maxUlps) << "at " << std::hexfloat << worstInput;
  }
}

// The ranges follow the order of the arguments; for atan2 that means `first` is y and `second` is
// x.
struct BinaryRow {
  const char* name;
  Binary ours;
  Binary reference;
  Range first;
  Range second;
  std::int64_t maxUlps;
};

TEST(ColorMath, TwoArgumentFunctionsAgreeWithCmath) {
  // These lambdas pick the double overloads and give each reference a short name for the table.
  const auto pow = [](double x, double y) { return std::pow(x, y); };
  const auto atan2 = [](double y, double x) { return std::atan2(y, x); };
  const auto hypot = [](double x, double y) { return std::hypot(x, y); };
  const auto fmod = [](double x, double y) { return std::fmod(x, y); };
  const BinaryRow kRows[] = {
      // The sRGB transfer curve, both ways.
      {"pow, sRGB decoding", math::pow, pow, {0.04, 1.0}, {2.4, 2.4}, 1},
      {"pow, sRGB encoding", math::pow, pow, {0.0031308, 1.0}, {1.0 / 2.4, 1.0 / 2.4}, 1},
      // CAM16 response compression and its inverse, chroma's t^0.9 and J's exponent.
      {"pow, compression", math::pow, pow, {1e-9, 1e3, true}, {0.42, 0.42}, 1},
      {"pow, expansion", math::pow, pow, {0.0, 1e4}, {1.0 / 0.42, 1.0 / 0.42}, 1},
      {"pow, chroma", math::pow, pow, {0.0, 500.0}, {0.9, 1.0 / 0.9}, 1},
      {"pow, lightness", math::pow, pow, {0.0, 1.5}, {0.5, 1.6}, 1},
      {"pow, all magnitudes", math::pow, pow, {1e-300, 1e300, true}, {-2.0, 2.0}, 1},
      {"pow, large results", math::pow, pow, {1.0, 1e6, true}, {40.0, 50.0}, 1},
      // Opponent signals, all four quadrants.
      {"atan2, opponent signals", math::atan2, atan2, {-100.0, 100.0}, {-100.0, 100.0}, 1},
      {"atan2, all magnitudes",
       math::atan2,
       atan2,
       {1e-300, 1e300, true},
       {-1e300, -1e-300, true},
       1},
      {"hypot, opponent signals", math::hypot, hypot, {-100.0, 100.0}, {-100.0, 100.0}, 1},
      {"hypot, all magnitudes",
       math::hypot,
       hypot,
       {1e-300, 1e300, true},
       {1e-300, 1e300, true},
       1},
      // Folding angles into one turn.
      {"fmod, degrees", math::fmod, fmod, {-1000.0, 1000.0}, {360.0, 360.0}, 0},
      {"fmod, radians",
       math::fmod,
       fmod,
       {-20.0, 20.0},
       {2.0 * std::numbers::pi, 2.0 * std::numbers::pi},
       0},
      {"fmod, far from the divisor", math::fmod, fmod, {-1e15, 1e15}, {0.1, 1000.0}, 0},
  };
  // The same pairs on every run.
  std::mt19937_64 random(20240601);
  // One generator feeds all rows in turn, so adding, removing or moving a row, or changing
  // kSamples, changes the pairs that later rows get. The engine's numbers are fixed by the
  // standard, but how the distribution turns them into fractions is up to the standard library.
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  for (const BinaryRow& row : kRows) {
    SCOPED_TRACE(row.name);
    std::int64_t worst = 0;
    double worstFirst = 0.0;
    double worstSecond = 0.0;
    for (int i = 0; i < kSamples; ++i) {
      // Drawn in two statements so that the first argument takes its number first; inside a single
      // call the order of evaluation would be unspecified.
      const double a = row.first.at(fraction(random));
      const double b = row.second.at(fraction(random));
      const std::int64_t ulps = ulpsBetween(row.ours(a, b), row.reference(a, b));
      if (ulps > worst) {
        worst = ulps;
        worstFirst = a;
        worstSecond = b;
      }
    }
    EXPECT_LE(worst, row.maxUlps) << "at (" << std::hexfloat << worstFirst << ", " << worstSecond
                                  << ")";
  }
}

// Zeros, signs, infinities and NaN, where <cmath> gives exact answers, to the bit.
TEST(ColorMath, ZerosInfinitiesAndNaNMatchCmathExactly) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Holds finished results instead of functions, so calls with one and two arguments fit in the
  // same table; `call` names them in a failure.
  struct Case {
    const char* call;
    double ours;
    double reference;
  };
  // Several inputs catch tempting shortcuts. Adding 0.5 and taking the floor would turn
  // 0.49999999999999994 into 1, as the sum rounds up to 1.0, while the right answer is 0. Squaring
  // 3e200 overflows a double, although the hypotenuse, about 5e200, fits.
  const Case kCases[] = {
      // Black has zero cone responses, and greys zero opponent signals.
      {"pow(0, 0.42)", math::pow(0.0, 0.42), std::pow(0.0, 0.42)},
      {"pow(0, 1/0.42)", math::pow(0.0, 1.0 / 0.42), std::pow(0.0, 1.0 / 0.42)},
      {"atan2(0, 0)", math::atan2(0.0, 0.0), std::atan2(0.0, 0.0)},
      {"hypot(0, 0)", math::hypot(0.0, 0.0), std::hypot(0.0, 0.0)},
      {"sqrt(0)", math::sqrt(0.0), std::sqrt(0.0)},
      {"cbrt(0)", math::cbrt(0.0), std::cbrt(0.0)},
      // Angles folded into a turn keep fmod's sign of zero.
      {"fmod(-360, 360)", math::fmod(-360.0, 360.0), std::fmod(-360.0, 360.0)},
      {"fmod(720, 360)", math::fmod(720.0, 360.0), std::fmod(720.0, 360.0)},
      {"fmod(-0, 360)", math::fmod(-0.0, 360.0), std::fmod(-0.0, 360.0)},
      {"fmod(5, inf)", math::fmod(5.0, kInf), std::fmod(5.0, kInf)},
      {"fmod(5, 0)", math::fmod(5.0, 0.0), std::fmod(5.0, 0.0)},
      {"fmod(inf, 360)", math::fmod(kInf, 360.0), std::fmod(kInf, 360.0)},
      // Rounding at halves and just inside them.
      {"round(2.5)", math::round(2.5), std::round(2.5)},
      {"round(-2.5)", math::round(-2.5), std::round(-2.5)},
      {"round(0.49999999999999994)", math::round(0.49999999999999994),
       std::round(0.49999999999999994)},
      {"round(-0.3)", math::round(-0.3), std::round(-0.3)},
      {"floor(-0.5)", math::floor(-0.5), std::floor(-0.5)},
      {"ceil(-0.5)", math::ceil(-0.5), std::ceil(-0.5)},
      {"floor(2^60 + 2^8)", math::floor(0x1p60 + 0x1p8), std::floor(0x1p60 + 0x1p8)},
      // The rest of the C rules.
      {"pow(-2, 3)", math::pow(-2.0, 3.0), std::pow(-2.0, 3.0)},
      {"pow(-2, 0.5)", math::pow(-2.0, 0.5), std::pow(-2.0, 0.5)},
      {"pow(-0, 3)", math::pow(-0.0, 3.0), std::pow(-0.0, 3.0)},
      {"pow(-0, -1)", math::pow(-0.0, -1.0), std::pow(-0.0, -1.0)},
      {"pow(0, -0.5)", math::pow(0.0, -0.5), std::pow(0.0, -0.5)},
      {"pow(NaN, 0)", math::pow(kNaN, 0.0), std::pow(kNaN, 0.0)},
      {"pow(1, NaN)", math::pow(1.0, kNaN), std::pow(1.0, kNaN)},
      {"pow(2, NaN)", math::pow(2.0, kNaN), std::pow(2.0, kNaN)},
      {"pow(0.5, inf)", math::pow(0.5, kInf), std::pow(0.5, kInf)},
      {"pow(2, -inf)", math::pow(2.0, -kInf), std::pow(2.0, -kInf)},
      {"pow(inf, -1)", math::pow(kInf, -1.0), std::pow(kInf, -1.0)},
      {"pow(10, 400)", math::pow(10.0, 400.0), std::pow(10.0, 400.0)},
      {"pow(10, -400)", math::pow(10.0, -400.0), std::pow(10.0, -400.0)},
      {"exp(1000)", math::exp(1000.0), std::exp(1000.0)},
      {"exp(-1000)", math::exp(-1000.0), std::exp(-1000.0)},
      {"exp(NaN)", math::exp(kNaN), std::exp(kNaN)},
      {"log(0)", math::log(0.0), std::log(0.0)},
      {"log(-1)", math::log(-1.0), std::log(-1.0)},
      {"log(1)", math::log(1.0), std::log(1.0)},
      {"sqrt(-1)", math::sqrt(-1.0), std::sqrt(-1.0)},
      {"sqrt(-0)", math::sqrt(-0.0), std::sqrt(-0.0)},
      {"cbrt(-0)", math::cbrt(-0.0), std::cbrt(-0.0)},
      {"cbrt(-inf)", math::cbrt(-kInf), std::cbrt(-kInf)},
      {"sin(-0)", math::sin(-0.0), std::sin(-0.0)},
      {"sin(inf)", math::sin(kInf), std::sin(kInf)},
      {"cos(0)", math::cos(0.0), std::cos(0.0)},
      {"atan2(-0, 0)", math::atan2(-0.0, 0.0), std::atan2(-0.0, 0.0)},
      {"atan2(0, -0)", math::atan2(0.0, -0.0), std::atan2(0.0, -0.0)},
      {"atan2(-0, -1)", math::atan2(-0.0, -1.0), std::atan2(-0.0, -1.0)},
      {"atan2(1, 0)", math::atan2(1.0, 0.0), std::atan2(1.0, 0.0)},
      {"atan2(-1, -0)", math::atan2(-1.0, -0.0), std::atan2(-1.0, -0.0)},
      {"atan2(inf, inf)", math::atan2(kInf, kInf), std::atan2(kInf, kInf)},
      {"atan2(-inf, -inf)", math::atan2(-kInf, -kInf), std::atan2(-kInf, -kInf)},
      {"atan2(5, -inf)", math::atan2(5.0, -kInf), std::atan2(5.0, -kInf)},
      {"atan2(NaN, 1)", math::atan2(kNaN, 1.0), std::atan2(kNaN, 1.0)},
      {"hypot(inf, NaN)", math::hypot(kInf, kNaN), std::hypot(kInf, kNaN)},
      {"hypot(3e200, 4e200)", math::hypot(3e200, 4e200), std::hypot(3e200, 4e200)},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(std::isnan(c.ours), std::isnan(c.reference)) << c.call;
    // NaN is unequal even to itself, so a matching pair of NaNs would fail the comparison; the
    // check above has already covered them.
    if (!std::isnan(c.reference)) {
      EXPECT_EQ(c.ours, c.reference) << c.call;
      // Needed because 0.0 == -0.0: ceil(-0.5) is -0.0, and a plain +0.0 would pass the line
      // above. The sign of a NaN is not compared.
      EXPECT_EQ(std::signbit(c.ours), std::signbit(c.reference)) << c.call;
    }
  }
}

}  // namespace
