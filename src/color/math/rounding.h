#pragma once

#include <limits>

// Classification, sign and integer rounding of doubles, usable in constant expressions.
namespace color::math {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr bool isNaN(double x) {
  return x != x;
}

constexpr bool isFinite(double x) {
  return -std::numeric_limits<double>::max() <= x && x <= std::numeric_limits<double>::max();
}

// The magnitude of one argument with the sign of the other, zeros included. The builtin is the
// only way to read the sign of -0.0 in a constant expression; GCC and Clang both evaluate it.
constexpr double copySign(double magnitude, double sign) {
  return __builtin_copysign(magnitude, sign);
}

constexpr bool signBit(double x) {
  return copySign(1.0, x) < 0.0;
}

constexpr double abs(double x) {
  return copySign(x, 1.0);
}

// Toward zero. From 2^52 up every double is already an integer, and below it the value fits a
// long long exactly.
constexpr double trunc(double x) {
  if (!(abs(x) < 0x1p52)) return x;
  const double whole = static_cast<double>(static_cast<long long>(x));
  return copySign(whole, x);
}

constexpr double floor(double x) {
  const double whole = trunc(x);
  return whole > x ? whole - 1.0 : whole;
}

constexpr double ceil(double x) {
  const double whole = trunc(x);
  return whole < x ? whole + 1.0 : whole;
}

// To nearest, halves away from zero. x − trunc(x) is exact, so no half is misjudged.
constexpr double round(double x) {
  const double whole = trunc(x);
  return abs(x - whole) >= 0.5 ? whole + copySign(1.0, x) : whole;
}

// The exact remainder of x / y with the sign of x, as fmod gives. Subtracting y scaled by powers
// of two, from the largest that fits down, is exact at every step: each difference lies
// between the subtrahend and its double. The loops run about log2(x/y) times.
constexpr double fmod(double x, double y) {
  if (isNaN(x) || isNaN(y) || !isFinite(x) || y == 0.0) return kNaN;
  const double divisor = abs(y);
  double remainder = abs(x);
  if (remainder < divisor) return x;
  double multiple = divisor;
  while (multiple <= remainder * 0.5) multiple *= 2.0;
  while (multiple >= divisor) {
    if (remainder >= multiple) remainder -= multiple;
    multiple *= 0.5;
  }
  return copySign(remainder, x);
}

}  // namespace color::math
