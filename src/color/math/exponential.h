#pragma once

#include <array>

#include "color/math/binary.h"
#include "color/math/double_double.h"
#include "color/math/polynomial.h"
#include "color/math/rounding.h"

// e^x, ln x and x^y. Powers go through a logarithm carried to about 2^-60 and an exponential
// that accepts that extra precision, so x^y is within about half an ulp even when y·ln x is large.
namespace color::math {
namespace detail {

// ln 2 in two parts: k·kLn2Hi is exact for every binary exponent k a double can have.
inline constexpr double kLn2Hi = 0x1.62e42fefa2000p-1;
inline constexpr double kLn2Lo = 0x1.9ef35793c7673p-41;
inline constexpr double kLog2E = 0x1.71547652b82fep+0;
inline constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// e^x overflows above ln(largest double) and is below half the smallest subnormal under this.
inline constexpr double kExpOverflow = 0x1.62e42fefa39efp+9;
inline constexpr double kExpUnderflow = -0x1.74910d52d3051p+9;

// e^r − 1 − r − r²/2 = r³·(1/3! + r/4! + …), to r^15: below 2^-60 for |r| <= ln2 / 2.
inline constexpr std::array<double, 13> kExpTail = [] {
  std::array<double, 13> coefficients{};
  for (int i = 0; i < 13; ++i) coefficients[i] = inverseFactorial(i + 3);
  return coefficients;
}();

// 2·atanh(s) − 2s = s³·(2/3 + 2s²/5 + …), to s^25: below 2^-62 for |s| <= 0.172.
inline constexpr std::array<double, 12> kAtanhTail = [] {
  std::array<double, 12> coefficients{};
  for (int i = 0; i < 12; ++i) coefficients[i] = 2.0 / (2 * i + 3);
  return coefficients;
}();

// e^(hi + lo) for |lo| within about an ulp of hi, with hi between the underflow and overflow
// limits.
constexpr double expOfSum(double hi, double lo) {
  // hi = k·ln 2 + r with |r| <= ln2 / 2; r is exact because hi and k·kLn2Hi are close.
  const double k = round(hi * kLog2E);
  const double r = hi - k * kLn2Hi;
  const double tail = lo - k * kLn2Lo;
  // 1 + r + r²/2 kept as a sum of doubles; the rest of the series only adds to the low part.
  // |tail| stays below about 2^-30, so e^tail = 1 + tail to within 2^-60.
  const DoubleDouble square = twoProduct(r, r);
  const DoubleDouble linear = twoSum(1.0, r);
  const DoubleDouble quadratic = twoSum(linear.hi, 0.5 * square.hi);
  const double higher = r * square.hi * polynomial(r, kExpTail);
  const double low = linear.lo + quadratic.lo + 0.5 * square.lo + higher;
  const double mantissa = quadratic.hi + (low + tail * (quadratic.hi + higher));
  return scaleByPowerOfTwo(mantissa, static_cast<int>(k));
}

// ln x as an unevaluated sum accurate to about 2^-60, for x positive and finite.
constexpr DoubleDouble logAsSum(double x) {
  BinaryParts parts = binaryParts(x);
  if (parts.mantissa > kSqrt2) {
    parts.mantissa *= 0.5;
    ++parts.exponent;
  }
  // ln m = 2·atanh(s) with s = (m − 1)/(m + 1), |s| <= 0.172. m − 1 is exact; s carries its
  // rounding error in sLow.
  const double f = parts.mantissa - 1.0;
  const DoubleDouble denominator = twoSum(2.0, f);
  const double s = f / denominator.hi;
  const DoubleDouble product = twoProduct(s, denominator.hi);
  const double sLow = ((f - product.hi) - product.lo - s * denominator.lo) / denominator.hi;
  const double z = s * s;
  const double higher = s * z * polynomial(z, kAtanhTail) + 2.0 * sLow / (1.0 - z);
  const double exponent = static_cast<double>(parts.exponent);
  const DoubleDouble head = twoSum(exponent * kLn2Hi, 2.0 * s);
  return fastTwoSum(head.hi, head.lo + (higher + exponent * kLn2Lo));
}

// True for odd integers; from 2^53 up every double is even.
constexpr bool isOddInteger(double y) {
  return trunc(y) == y && trunc(y * 0.5) != y * 0.5;
}

}  // namespace detail

constexpr double exp(double x) {
  if (isNaN(x)) return x;
  if (x > detail::kExpOverflow) return kInfinity;
  if (x < detail::kExpUnderflow) return 0.0;
  return detail::expOfSum(x, 0.0);
}

constexpr double log(double x) {
  if (isNaN(x) || x < 0.0) return kNaN;
  if (x == 0.0) return -kInfinity;
  if (x == kInfinity) return x;
  return detail::logAsSum(x).hi;
}

constexpr double pow(double x, double y) {
  if (y == 0.0 || x == 1.0) return 1.0;
  if (isNaN(x) || isNaN(y)) return kNaN;
  if (x == 0.0) {
    const double magnitude = y > 0.0 ? 0.0 : kInfinity;
    return detail::isOddInteger(y) ? copySign(magnitude, x) : magnitude;
  }
  if (x < 0.0) {
    // A negative base has real powers only for integer exponents, odd ones keeping its sign.
    if (isFinite(y) && trunc(y) != y) return kNaN;
    const double magnitude = pow(-x, y);
    return detail::isOddInteger(y) ? -magnitude : magnitude;
  }
  if (x == kInfinity) return y > 0.0 ? kInfinity : 0.0;
  if (!isFinite(y)) return (x < 1.0) == (y > 0.0) ? 0.0 : kInfinity;
  const DoubleDouble logX = detail::logAsSum(x);
  const double estimate = y * logX.hi;
  if (estimate > detail::kExpOverflow) return kInfinity;
  if (estimate < detail::kExpUnderflow) return 0.0;
  const DoubleDouble product = twoProduct(y, logX.hi);
  return detail::expOfSum(product.hi, product.lo + y * logX.lo);
}

}  // namespace color::math
