#pragma once

#include <array>

#include "color/math/double_double.h"
#include "color/math/polynomial.h"
#include "color/math/rounding.h"

// Sine, cosine and the two-argument arctangent, to within about half an ulp.
namespace color::math {
namespace detail {

// π/2 in three parts, the first two of 33 bits: k times either is exact while |k| < 2^20, so
// arguments up to about a million radians reduce without losing bits.
inline constexpr double kHalfPi1 = 0x1.921fb544p+0;
inline constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
inline constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// π, π/2, π/4 and atan(1/2) as unevaluated sums.
inline constexpr DoubleDouble kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
inline constexpr DoubleDouble kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
inline constexpr DoubleDouble kQuarterPi = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
inline constexpr DoubleDouble kArctanHalf = {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56};

// sin r − r = r³·(−1/3! + r²/5! − …), to r^19: below 2^-63 for |r| <= π/4.
inline constexpr std::array<double, 9> kSineTail = [] {
  std::array<double, 9> coefficients{};
  for (int i = 0; i < 9; ++i)
    coefficients[i] = (i % 2 == 0 ? -1.0 : 1.0) * inverseFactorial(2 * i + 3);
  return coefficients;
}();

// cos r − 1 + r²/2 = r⁴·(1/4! − r²/6! + …), to r^20: below 2^-68 for |r| <= π/4.
inline constexpr std::array<double, 9> kCosineTail = [] {
  std::array<double, 9> coefficients{};
  for (int i = 0; i < 9; ++i)
    coefficients[i] = (i % 2 == 0 ? 1.0 : -1.0) * inverseFactorial(2 * i + 4);
  return coefficients;
}();

// atan t − t = t³·(−1/3 + t²/5 − …), to t^29: below 2^-60 for |t| <= 1/4.
inline constexpr std::array<double, 14> kArctanTail = [] {
  std::array<double, 14> coefficients{};
  for (int i = 0; i < 14; ++i) coefficients[i] = (i % 2 == 0 ? -1.0 : 1.0) / (2 * i + 3);
  return coefficients;
}();

// x = quadrant·π/2 + remainder, modulo a full turn; |remainder| <= π/4 plus rounding.
struct QuarterTurns {
  int quadrant;  // 0..3
  DoubleDouble remainder;
};

constexpr QuarterTurns quarterTurns(double x) {
  const double k = round(x * kTwoOverPi);
  // Exact: k·kHalfPi1 is, and x lies within a factor of two of it whenever k is not zero.
  const double head = x - k * kHalfPi1;
  const DoubleDouble remainder = twoSum(head, -k * kHalfPi2);
  return {.quadrant = static_cast<int>(k - 4.0 * floor(k * 0.25)),
          .remainder = fastTwoSum(remainder.hi, remainder.lo - k * kHalfPi3)};
}

// sin(r.hi + r.lo) for a reduced argument: sin(h + l) ≈ sin h + l·cos h.
constexpr double sineKernel(const DoubleDouble& r) {
  const double z = r.hi * r.hi;
  return r.hi + (r.hi * z * polynomial(z, kSineTail) + r.lo * (1.0 - 0.5 * z));
}

// cos(r.hi + r.lo) for a reduced argument. 1 − r²/2 is formed with its rounding error kept,
// since it carries most of the result.
constexpr double cosineKernel(const DoubleDouble& r) {
  const DoubleDouble z = twoProduct(r.hi, r.hi);
  const double half = 0.5 * z.hi;
  const double head = 1.0 - half;
  const double headError = (1.0 - head) - half;
  return head +
         ((headError - 0.5 * z.lo) + (z.hi * z.hi * polynomial(z.hi, kCosineTail) - r.hi * r.lo));
}

// atan(q.hi + q.lo) for q in [0, 1]. Shifting by a point c with a known arctangent,
// atan q = atan c + atan((q − c)/(1 + c·q)), keeps the series on |t| <= 1/4; c is a power of
// two, so c·q and q − c are exact.
constexpr DoubleDouble arctanOfUnit(const DoubleDouble& q) {
  const double c = q.hi >= 0.6875 ? 1.0 : (q.hi >= 0.25 ? 0.5 : 0.0);
  const DoubleDouble base =
      c == 1.0 ? kQuarterPi : (c == 0.5 ? kArctanHalf : DoubleDouble{0.0, 0.0});
  const double numerator = q.hi - c;
  const DoubleDouble denominator = twoSum(1.0, c * q.hi);
  const double t = numerator / denominator.hi;
  const DoubleDouble product = twoProduct(t, denominator.hi);
  const double tLow =
      ((numerator - product.hi) - product.lo + q.lo - t * (denominator.lo + c * q.lo)) /
      denominator.hi;
  const double z = t * t;
  const DoubleDouble head = twoSum(base.hi, t);
  return fastTwoSum(head.hi,
                    head.lo + (t * z * polynomial(z, kArctanTail) + tLow / (1.0 + z) + base.lo));
}

}  // namespace detail

constexpr double sin(double x) {
  if (!isFinite(x)) return kNaN;
  // Below this, x − x³/6 rounds to x; returning it keeps the sign of zero.
  if (abs(x) < 0x1p-27) return x;
  const detail::QuarterTurns turns = detail::quarterTurns(x);
  switch (turns.quadrant) {
    case 0:
      return detail::sineKernel(turns.remainder);
    case 1:
      return detail::cosineKernel(turns.remainder);
    case 2:
      return -detail::sineKernel(turns.remainder);
    default:
      return -detail::cosineKernel(turns.remainder);
  }
}

constexpr double cos(double x) {
  if (!isFinite(x)) return kNaN;
  const detail::QuarterTurns turns = detail::quarterTurns(x);
  switch (turns.quadrant) {
    case 0:
      return detail::cosineKernel(turns.remainder);
    case 1:
      return -detail::sineKernel(turns.remainder);
    case 2:
      return -detail::cosineKernel(turns.remainder);
    default:
      return detail::sineKernel(turns.remainder);
  }
}

// The angle of the point (x, y) from the positive x axis, in (−π, π], with atan2's treatment
// of zeros and infinities.
constexpr double atan2(double y, double x) {
  if (isNaN(x) || isNaN(y)) return kNaN;
  const double across = abs(x);
  const double up = abs(y);
  // The angle in the first quadrant, as if x and y were both positive.
  DoubleDouble angle{0.0, 0.0};
  if (across == kInfinity && up == kInfinity) {
    angle = detail::kQuarterPi;
  } else if (up == kInfinity || (across == 0.0 && up != 0.0)) {
    angle = detail::kHalfPi;
  } else if (across != kInfinity && up != 0.0) {
    const bool steep = up > across;
    double small = steep ? across : up;
    double large = steep ? up : across;
    // Far from 1, rescale both so the exact product below neither overflows nor underflows.
    if (large > 0x1p900 || large < 0x1p-900) {
      const double scale = large > 1.0 ? 0x1p-600 : 0x1p600;
      small *= scale;
      large *= scale;
    }
    const double ratio = small / large;
    const DoubleDouble product = twoProduct(ratio, large);
    const DoubleDouble q = {ratio, ((small - product.hi) - product.lo) / large};
    angle = detail::arctanOfUnit(q);
    if (steep) angle = difference(detail::kHalfPi, angle);
  }
  if (signBit(x)) angle = difference(detail::kPi, angle);
  return copySign(angle.hi + angle.lo, y);
}

}  // namespace color::math
